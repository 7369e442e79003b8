#include "exchange/transferform/TJCCSZX.h"

#include <optional>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>

#include "controls/lists/TMyStringGrid.h"
#include "core/helpers/HoldToReplace.h"
#include "core/messages/PageMessages.h"
#include "core/pickers/TPICK_BB.h"
#include "core/picklists/TablePickList.h"
#include "exchange/transferform/TransferTargets.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;

namespace {

constexpr int kHelp[] = {14210, 14220, 14230};

const ParameterFormProfile& UnitParameterForm() {
    static const ParameterFormProfile profile{
        {"基层参数卸出", "基层参数装入", "基层参数删除"}, qv::kPickBaseTables, qv::UnitParameterCarriers()};
    return profile;
}

std::string RowsBytes(const std::vector<std::string>& rows) {
    std::string bytes;
    for (const std::string& row : rows) bytes += row + '\n';
    return bytes;
}

// The task's rows as a listing of the directory gives them now.
qv::ShownPart::Now ListedRowsNow(int kind) {
    using Is = qv::ShownPart::Now::Is;
    const qv::TableList tables = qv::ListTables(kind, false);
    if (tables.damaged) return {Is::Damaged, {}};
    if (tables.unread) return {Is::Unread, {}};
    return {Is::Read, RowsBytes(tables.entries)};
}

TransferTabsLayout Layout(const ParameterFormProfile& profile) {
    TransferTabsLayout layout;
    layout.client = QRect(0, 0, 460, 380);
    layout.tabsHeight = 324;
    layout.tabCaptions = profile.tabCaptions;
    layout.targetWidth = 200;
    layout.markLeft = 276;
    layout.columnWidths = {40, 380};
    layout.columnCaptions = {"选择", "报 表 名 称"};
    layout.buttonTop = 342;
    layout.okLeft = 250;
    layout.packagesFromFolder = true;
    return layout;
}

}  // namespace

TJCCSZX::TJCCSZX(QWidget* parent) : TJCCSZX(parent, UnitParameterForm()) {}

TJCCSZX::TJCCSZX(QWidget* parent, const ParameterFormProfile& profile)
    : TransferTabsForm(parent, Layout(profile)), profile_(profile), TO(Target), XZBB(Grid) {
    SetCaption(Gb("基层参数卸出、装入与删除"));
    SetHelpContext(kHelp[kUnloadTab]);
    connect(TO, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { TOChange(); }); });
}

TJCCSZX::~TJCCSZX() = default;

int TJCCSZX::PrepareAndShow() {
    EnsureCreated();
    if (!ReadTargets()) return 0;  // said: the folder list did not read
    FillTargets();
    SelectFirstTarget();
    ListTables(0);
    ShowModal();
    return 1;
}

int TJCCSZX::HelpOf(int tab) const { return kHelp[tab]; }

int TJCCSZX::ListTables(int source) {
    std::vector<std::string> rows;
    if (source == 0) {
        tableCount_ = 0;
        // What a load replaces is found as listed here (noted first: the list shows no rows
        // when it did not read).
        if (NoteListedDirectory(qv::TableDirectoryPath(profile_.tableKind))) {
            const qv::TableList tables = qv::ListTables(profile_.tableKind, false);
            // Tables of a directory that did not read are not offered for unloading.
            tableCount_ = tables.unread ? 0 : tables.tableCount;
            if (!qv::orvenda::SayTableListRefused(tables)) rows = tables.entries;
            listedRows_ = qv::ShownPart([kind = profile_.tableKind] { return ListedRowsNow(kind); },
                                        "报表已按现有参数重新列出,请核对后再删除");
            listedRows_.Note(RowsBytes(rows));
        }
        packages_.clear();
    } else {
        packages_ = qv::ListParameterPackages(checked_, profile_.carriers);
        for (const qv::ParameterPackage& package : packages_) rows.push_back(" " + package.Task.Name);
    }
    XZBB->SetAvRow(static_cast<int>(rows.size()));
    if (rows.empty()) XZBB->SetRowCount(2);
    for (int c = 0; c < XZBB->ColCount(); ++c) XZBB->SetCells(c, 1, "");
    // The grid shows the first 300 rows; the lists themselves have no fixed room.
    for (std::size_t i = 0; i < rows.size() && i < 300; ++i) XZBB->SetCells(1, static_cast<int>(i) + 1, rows[i]);
    XZBB->GridINI(source == 0 ? 0 : 1);
    return static_cast<int>(rows.size());
}

int TJCCSZX::UnloadParameters() {
    return qv::UnloadParameters(1, ProMark->isChecked(), RunProgress(), profile_.carriers);
}

int TJCCSZX::LoadParameters() {
    return qv::LoadParameters(1, ProMark->isChecked(), RunProgress(), profile_.carriers, ListedDirectory());
}

int TJCCSZX::PackParameters() { return qv::PackParameters(checked_, profile_.carriers); }

int TJCCSZX::LoadPackage() {
    const int i = XZBB->Row() - XZBB->FixedRows();
    if (i < 0 || static_cast<std::size_t>(i) >= packages_.size()) return 0;
    const qv::ParameterPackage& package = packages_[static_cast<std::size_t>(i)];
    return qv::LoadParameterPackage(checked_, package.Name, " " + package.Task.Name, profile_.carriers, ListedDirectory());
}

int TJCCSZX::DeleteParameters() {
    // The delete was chosen on the rows listed: another program's change the rows do not show
    // (a table's subtitle) goes with the files.
    std::optional<qv::ShownTarget> listed;
    if (ListedDirectory() != nullptr) {
        listed = *ListedDirectory();
        listed->part = listedRows_;
    }
    return qv::DeleteParameters(ProMark->isChecked(), profile_.carriers, listed ? &*listed : nullptr);
}

void TJCCSZX::TOChange() { ListSourceOfLoadTab(); }

void TJCCSZX::Unload(int kind) {
    if (kind == kTargetFloppySet) {
        UnloadParameters();
    } else if (kind == kTargetFolder) {
        PackParameters();
    }
}

int TJCCSZX::Load(int kind) { return kind == kTargetFloppySet ? LoadParameters() : LoadPackage(); }

bool TJCCSZX::DeleteMarked() {
    const int deleted = DeleteParameters();
    // A list the directory no longer is is shown again, so the delete is not refused over it again.
    if (deleted == qv::kParametersNotAsListed) ListTables(0);
    if (deleted != 0) return false;
    ListTables(0);
    return true;
}

QV_REGISTER_FORM(TJCCSZX)

}  // namespace orvenda
