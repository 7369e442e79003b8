/*
 * Manages the statistics results from five tabs that share one file list. The tab decides whether
 * databases or results are listed and whether several may be marked; leaving a tab saves the list
 * position and entering one refills the list. OKClick then runs the tab's task on the marked files
 * or on the current row. Grid rows are turned into file names through files_, so the two must be
 * filled together, as ListStatisticsFiles does.
 */
#include "analysis/statisticsform/TTJBGL.h"

#include <algorithm>
#include <optional>

#include <QtWidgets/QPushButton>

#include "analysis/statistics/StatisticsRun.h"
#include "analysis/statisticsform/StatisticsResultRead.h"
#include "analysis/statisticsform/StatisticsTablePrint.h"
#include "analysis/statisticsform/TTJBBJ.h"
#include "analysis/statisticsform/TTJB_CD.h"
#include "analysis/statisticsform/TTJB_CS.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/messages/PageMessages.h"
#include "core/messages/CodedMessage.h"
#include "core/picklists/FilePickList.h"
#include "core/picklists/TablePickList.h"
#include "core/pickers/TPICK_BB.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "core/shell/FormEntries.h"
#include "core/text/FormatText.h"
#include "platform/print/PrintFile.h"
#include "platform/print/PrintRun.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "printing/preview/TPreForm.h"
#include "printing/printsettings/TDYJCHJ2.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

constexpr std::size_t kTjbglMostFiles = 100;
constexpr int kTjbglListResults = qv::kPickStatisticsResults;
constexpr int kTjbglListDatabases = qv::kPickDatabases;

// What a tab needs besides its task: its caption, its help context and whether its list takes
// marks on several files.
struct TjbglTabInfo {
    const char* caption;
    int help;
    bool several;
};
// Looked up by tab number, so the order here must match the tab constants.
constexpr TjbglTabInfo kTjbglTabs[TTJBGL::kTabCount] = {
    {"产生", 13510, true}, {"编辑", 13520, false}, {"合并", 13530, true}, {"打印", 13540, false}, {"传递", 13550, false},
};

void TjbglSay(const std::string& gbText) { qv::ShowCodedMessage(0, qv::kMessageError, "%s", gbText.c_str()); }

}  // namespace

TTJBGL::TTJBGL(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("统计报表管理"));
    SetHelpContext(13520);
    SetBorderStyle(qv::ui::bsDialog);
    SetKeyPreview(true);
    SetPosition(qv::ui::poScreenCenter);
    SetClientSize(480, 470);
    SetFont(qv::ui::MakeFont("宋体", -12));

    TjTab = new qv::TCEOTabControl(this);
    TjTab->setObjectName("TjTab");
    TjTab->setGeometry(4, 4, 472, 420);
    for (const TjbglTabInfo& tab : kTjbglTabs) TjTab->AddTab(Gb(tab.caption));
    TjTab->UseTabMarks();
    TjTab->OnChanging = [this](bool& allow) { qv::ui::Guarded([&] { TjTabChanging(allow); }); };
    TjTab->OnChange = [this] { qv::ui::Guarded([this] { TjTabChange(); }); };
    const qv::ui::TRect area = TjTab->DisplayRect();
    XZDB = qv::MakeRowListGrid(TjTab, "XZDB",
                               QRect(area.Left + 4, area.Top + 4, area.Right - area.Left - 8, area.Bottom - area.Top - 8),
                               {40, 132, 98, 85, 69});
    // No usable rows until the first listing.
    XZDB->SetAvRow(0);
    XZDB->OnDblClick = [this] { qv::ui::Guarded([this] { XZDBDblClick(); }); };

    marks_ = qv::MakeMarkPanel(this, *XZDB, qv::MarkPanelRow(8, 432), [this](bool) { XZDB->setFocus(); });
    OK = qv::ui::AddButton(this, "OK", Gb("确定"), QRect(300, 432, 80, 28), this, &TTJBGL::OKClick);
    Exit = qv::ui::AddButton(this, "Exit", Gb("退出"), QRect(390, 432, 80, 28), this, &TTJBGL::ExitClick);
}

TTJBGL::~TTJBGL() = default;

void TTJBGL::FormCreate() {
    XZDB->ModifyScaled(qv::ui::ScreenPixelsPerInch(), qv::ui::ssBoth);
    // Column 0 is for the mark; ListStatisticsFiles writes the four file texts into columns 1 to
    // 4, in the order of these headings.
    const char* heads[] = {"标志", "文件名", "文件大小", "日期", "时间"};
    for (int c = 0; c < 5; ++c) XZDB->SetCells(c, 0, Gb(heads[c]));
}

void TTJBGL::FormShow() {
    // Set before the listing, which reads both to choose the current row; 1 is the first file,
    // below the headings.
    savedRow_ = 1;
    savedTop_ = 1;
    ListStatisticsFiles(kTjbglListResults, false, true);
    TjTab->SetTabIndex(kEditTab);
    TjTab->MarkCurrentTab();
    SetHelpContext(kTjbglTabs[kEditTab].help);
    XZDB->setFocus();
}

void TTJBGL::FormKeyPress(char& key) {
    // Escape closes the form, and the key is zeroed as used up.
    if (key == 27) {
        key = 0;
        Close();
    }
}

int TTJBGL::CurrentTab() const { return TjTab->TabIndex(); }

int TTJBGL::ListStatisticsFiles(int mode, bool multiSelect, bool refill) {
    // A folder that could not be listed counts as holding no files, so callers see 0 either way.
    std::vector<qv::FileFindRecord> files =
        qv::ListPickFilesOrSay(mode, 0).value_or(std::vector<qv::FileFindRecord>{});  // said when unread
    if (files.size() > kTjbglMostFiles) files.resize(kTjbglMostFiles);
    // Without refill this only counts: the grid, the marks and files_ stay as they were, which
    // TjTabChanging relies on.
    if (!refill) return static_cast<int>(files.size());
    files_.clear();
    XZDB->MultiSelect = multiSelect;
    XZDB->SetAvRow(static_cast<int>(files.size()));
    // Row 1 is blanked because an empty listing writes nothing over it, and the previous file's
    // texts would stay on view.
    for (int c = 0; c < XZDB->ColCount(); ++c) XZDB->SetCells(c, 1, "");
    for (std::size_t i = 0; i < files.size(); ++i) {
        files_.push_back(files[i].name);
        // Row 0 holds the headings, so file i goes to row i + 1 while files_ keeps it at i.
        const auto texts = qv::FileRowTexts(files[i]);
        for (int c = 0; c < 4; ++c) XZDB->SetCells(c + 1, static_cast<int>(i) + 1, texts[static_cast<std::size_t>(c)]);
    }
    marks_.Enable(*XZDB);
    XZDB->ClearMark();
    // The saved position may come from a longer list: row 7 is not restored when only 5 files are
    // listed.
    if (savedRow_ >= 1 && savedRow_ <= XZDB->AvRow()) {
        XZDB->SetTopRow(std::clamp(savedTop_, 1, std::max(XZDB->AvRow(), 1)));
        XZDB->SetRow(savedRow_);
        if (!multiSelect) XZDB->GridINI(savedRow_);
    }
    return static_cast<int>(files.size());
}

void TTJBGL::ShowTab(int tab) {
    SetHelpContext(kTjbglTabs[tab].help);
    ListStatisticsFiles(tab == kProduceTab ? kTjbglListDatabases : kTjbglListResults, kTjbglTabs[tab].several, true);
}

void TTJBGL::TjTabChanging(bool& allowChange) {
    // Nothing but producing can be done before a result exists.
    if (CurrentTab() == kProduceTab && ListStatisticsFiles(kTjbglListResults, false, false) == 0) {
        allowChange = false;
        XZDB->setFocus();
        return;
    }
    // Taken before the change, as the refill that follows in TjTabChange uses them to place the
    // current row.
    savedRow_ = XZDB->Row();
    savedTop_ = XZDB->TopRow();
}

void TTJBGL::TjTabChange() {
    ShowTab(CurrentTab());
    XZDB->setFocus();
}

// Returns the files in the order of their mark numbers, not of the list: marks 3, 0, 1, 2 on files
// a, b, c, d give c, d, a. A mark of 0 means not chosen, and equal marks keep the list order. The
// order counts when merging, where the first result is the one the others' length is compared
// with.
std::vector<std::string> TTJBGL::MarkedFiles() const {
    std::vector<std::pair<std::int32_t, std::string>> marked;
    for (int i = 0; i < XZDB->AvRow() && static_cast<std::size_t>(i) < files_.size(); ++i) {
        if (const std::int32_t mark = XZDB->GetXzMark(i)) marked.emplace_back(mark, files_[static_cast<std::size_t>(i)]);
    }
    std::stable_sort(marked.begin(), marked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (auto& [mark, name] : marked) names.push_back(std::move(name));
    return names;
}

std::string TTJBGL::CurrentFile() const {
    // Rows count from 1 below the headings, so row 1 is files_[0]. With nothing listed the name is
    // empty, which OKClick takes as nothing to do.
    const int row = XZDB->Row() - 1;
    return row >= 0 && static_cast<std::size_t>(row) < files_.size() ? files_[static_cast<std::size_t>(row)] : std::string();
}

void TTJBGL::OKClick() {
    const int tab = CurrentTab();
    switch (tab) {
        case kProduceTab: {
            const std::vector<std::string> databases = MarkedFiles();
            if (databases.empty()) {
                qv::ShowCodedMessage(qv::kMsgNothingSelected, qv::kMessageError);
                break;
            }
            auto form = qv::ui::NewForm<TTJB_CS>();
            form->SetProgress(progress_);
            form->ProduceStatisticsResult(databases);
            XZDB->ClearMark();
            break;
        }
        case kEditTab: {
            const std::string result = CurrentFile();
            if (result.empty()) break;
            qv::ui::NewForm<TTJBBJ>()->EditStatisticsResult(qv::kPickStatisticsResults, 1, result);
            // Editing is modal, so this runs after the editor closes; a save may have changed the
            // file's size and time shown in the list.
            ListStatisticsFiles(kTjbglListResults, false, true);
            break;
        }
        case kMergeTab:
            MergeStatisticsResults(MarkedFiles());
            break;
        case kPrintTab: {
            const std::string result = CurrentFile();
            if (!result.empty()) PrintStatisticsResult(result);
            break;
        }
        case kTransferTab: {
            const std::string result = CurrentFile();
            if (!result.empty()) qv::ui::NewForm<TTJB_CD>()->TransferStatisticsResult(result);
            XZDB->ClearMark();
            break;
        }
        default: break;
    }
    XZDB->setFocus();
}

void TTJBGL::XZDBDblClick() {
    const int tab = CurrentTab();
    // These two tabs work on marked files and not on the row clicked, so a double click starts
    // nothing there; on the others it acts as OK for the current row.
    if (tab == kProduceTab || tab == kMergeTab) return;
    OKClick();
}

void TTJBGL::ExitClick() { Close(); }

void TTJBGL::MergeStatisticsResults(const std::vector<std::string>& results) {
    if (results.empty()) {
        qv::ShowCodedMessage(qv::kMsgNothingSelected, qv::kMessageError);
        return;
    }
    const std::string& jstj = qv::Context().JstjFolder;
    // Summed before a name is asked for, so the user is not prompted for a result that cannot be
    // made.
    const qv::StatisticsOutcome sum = qv::SumStatisticsResults(results, jstj);
    switch (sum.Status) {
        case qv::StatisticsStatus::Written: break;
        case qv::StatisticsStatus::LayoutDiffers:
            TjbglSay("(" + sum.Name + ")" + Gb("结果长度与第一个结果不同,不能合并"));
            XZDB->ClearMark();
            return;
        case qv::StatisticsStatus::Damaged:
            TjbglSay("(" + sum.Name + ")" + Gb("结果文件已损坏,不能合并"));
            XZDB->ClearMark();
            return;
        default:
            XZDB->ClearMark();
            return;
    }
    // The prompt is one shared form, created on first need. Its caption, text and length limit may
    // be left from another use, so they are all set anew here.
    if (qv::GET_FILE_NAME == nullptr && qv::ui::Application != nullptr) qv::ui::Application->CreateForm(qv::GET_FILE_NAME);
    qv::TGET_FILE_NAME& prompt = *qv::GET_FILE_NAME;
    prompt.SetCaption(Gb("测算结果合并"));
    prompt.SetPrompt(Gb("请输入结果名: "));
    prompt.SetMaxLength(8);
    prompt.SetText(std::string(qv::kDefaultStatisticsName));
    prompt.ShowModal();
    // Nothing accepted means the merge is given up; the sum exists only in memory, so no file is
    // left behind.
    if (prompt.AcceptedLength == 0) return;
    std::string name = prompt.Text();
    // The typed name passes the production's check, so that it never names a folder or another file.
    if (qv::CheckStatisticsName(name) == qv::StatisticsNameCheck::Bad) {
        TjbglSay(Gb("结果文件名错,请检查"));
        return;
    }
    // A name that is empty at this point takes the default, the same one the prompt offered.
    if (name.empty()) name = std::string(qv::kDefaultStatisticsName);
    const std::string file = qv::StatisticsFileName(name);
    if (!qv::WriteStatisticsTotals(file, jstj, sum.Totals)) {
        TjbglSay(file + Gb("写文件错!"));
        return;
    }
    // Shows the new result among the files and keeps several marks allowed, as the merge tab
    // needs.
    ListStatisticsFiles(kTjbglListResults, true, true);
}

void TTJBGL::PrintStatisticsResult(const std::string& result) {
    std::vector<int> tables;
    std::vector<qv::TableParamRecord> records;
    if (qv::orvenda::PickReports(tables, records, qv::kPickBaseTables, Gb("统计结果打印--选择报表")) == 0 ||
        tables.empty()) {
        return;
    }
    // Several tables are printed directly with common settings and one print run; a single table
    // is previewed instead, without the settings dialog.
    const bool batch = tables.size() > 1;
    PrintSettings settings;
    bool continuous = false;
    if (batch) {
        if (qv::ui::NewForm<qv::TDYJCHJ2>()->Execute(settings) == 0) return;
        // A nonzero pageNumbering asks for page numbers running on through the tables, and from
        // here the field holds the next table's first page, starting at 1.
        continuous = settings.pageNumbering != 0;
        if (continuous) settings.pageNumbering = 1;
    }
    // Read once for all the tables, and only after the choices are made, so backing out of a
    // dialog costs no read.
    const std::optional<qv::StatisticsTotals> totals = ReadStatisticsResultOrSay(result);
    if (!totals) return;
    std::optional<qv::print::PrintRun> job;
    // Opened before the first table and kept beyond the loop, so the tables share one run.
    if (batch) job.emplace();
    auto form = qv::ui::NewForm<TPreForm>();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // Table numbers count from 1: table 3 uses records[2]. A number outside the records is
        // passed over.
        if (tables[i] < 1 || static_cast<std::size_t>(tables[i]) > records.size()) continue;
        const qv::TableParamRecord& record = records[static_cast<std::size_t>(tables[i]) - 1];
        if (record.Rows <= 0 || record.Columns <= 0) continue;
        const std::optional<std::vector<double>> cells = qv::TableCellsOf(*totals, record);
        // A table that does not match the result is reported and skipped, and the remaining ones
        // still print.
        if (!cells) {
            TjbglSay(qv::FormatText("(%c)", qv::BaseTableLetter(tables[i])) + Gb("表与结果文件不符,没有打印"));
            continue;
        }
        // Applied again for each table because the starting page changes between them.
        if (batch) form->ApplyPrintSettings(settings);
        const StatisticsPrintStatus status =
            PrintStatisticsTable(*form, tables[i], record, totals->Units, *cells, !batch);
        // With 3 pages in the first table the second starts at 1 + 3 = 4. Only a printed table
        // advances the number, so a skipped one leaves no gap.
        if (status == StatisticsPrintStatus::Printed && continuous) settings.pageNumbering += form->TotalPages();
    }
    // The failure message is for a run that neither finished nor reports itself as left; a single
    // preview has no run to check.
    if (job && !job->Finish() && !job->Left()) qv::print::ShowPrintFailed(&job->Printer());
}

QV_REGISTER_FORM(TTJBGL)

void RegisterStatisticsManager() {
    // The entry makes a new manager for each opening, so no tab, mark or list position carries
    // over from the last one.
    qv::orvenda::Forms().StatisticsTables = [] { qv::ui::NewForm<TTJBGL>()->ShowModal(); };
}

}  // namespace orvenda
