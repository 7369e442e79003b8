/*
 * Prints a C-type table with the result file's units as columns. The result file is first probed
 * for its unit count and record length, then the layout is built for that count, and only then
 * does the inherited ShowUnitPages open the file again and draw. Each refusal says its message and
 * returns 0 before anything is shown.
 */
#include "printing/ctype/TCPreForm.h"

#include <algorithm>

#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "core/headerlayout/ColumnPages.h"
#include "core/headerlayout/RowBlocks.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "platform/print/PageCanvas.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TFont.h"

namespace orvenda {

using qv::Gb;

namespace {

void Say(const char* utf8Text) { qv::ShowCodedMessage(0, qv::kMessageError, "%s", Gb(utf8Text).c_str()); }

}  // namespace

TCPreForm::TCPreForm(QWidget* parent) : CTypePreview(parent) {
    SetCaption(Gb("C类报表打印"));
    SetFont(qv::ui::MakeFont("宋体", -14));
    XG_hbt->setEnabled(false);
}

// Needs the unit count already probed from the result file. Each refusal is said here, so callers
// only pass the failure on.
bool TCPreForm::BuildCTypeLayout(int table, int units) {
    switch (units_.layout.Build(table, qv::Context().AnalFolder, units)) {
        case CTypeLayout::Refusal::None:
            return true;
        case CTypeLayout::Refusal::NoRows:
            Say("没有纵表头");
            return false;
        case CTypeLayout::Refusal::NoDataColumn:
            Say("横表头没有数据栏");
            return false;
        case CTypeLayout::Refusal::NoRoom:
            Say("横表头太宽,放不下单位栏");
            return false;
        case CTypeLayout::Refusal::Unread:
            qv::ShowFileReadFault(units_.layout.UnreadFile());
            return false;
    }
    return false;
}

int TCPreForm::PrintCTypeTable(int table, const qv::TableParamRecord& record, bool preview,
                               const std::string& resultName, std::string_view footPath) {
    EnsureCreated();
    // The form can print more than once; data left open by an earlier run is closed before the
    // file is probed and opened anew.
    units_.data.Close();
    units_.rows = std::max<int>(record.Rows, 0);
    int units = 0;
    {
        qv::r_open probe;
        if (!ProbeDataFile(probe, resultName, qv::Context().AnalFolder)) return 0;
        // ProbeDataFile also returns true for a file that does not exist, leaving the probe
        // closed; that counts as 0 units and gets the message below.
        units = probe.IsOpen() ? std::max(probe.RecordCount(), 0) : 0;
        if (units == 0) {
            Say("结果文件没有单位数据");
            return 0;
        }
        // Records too short for the table's rows would be read past their end.
        if (!CTypeResults::RecordsHoldRows(probe, units_.rows)) {
            Say("结果文件与表不符");
            return 0;
        }
    }
    if (!BuildCTypeLayout(table, units)) return 0;

    return ShowUnitPages(record, footPath, resultName, qv::Context().AnalFolder, units, preview, false);
}

// Takes the same path as a click on the spin, so both lay the pages out alike.
void TCPreForm::ApplyUnitsPerPage() { PLNum_UDClick(); }

QV_REGISTER_FORM(TCPreForm)

}  // namespace orvenda
