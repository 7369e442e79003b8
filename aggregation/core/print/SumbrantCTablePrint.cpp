/*
 * Prints a C-type table with its units as columns. PrintAggCTable first measures the data file,
 * then builds the layout from the row and column header files, and only then shows or prints the
 * pages. Each refusal on the way returns 0 before any page appears.
 */
#include "aggregation/core/print/SumbrantCTablePrint.h"

#include <algorithm>
#include <cstdio>

#include <QtWidgets/QToolButton>

#include "aggregation/core/messages/ShowPrompt.h"
#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/TFont.h"

namespace qv::sumbrant {
namespace {

void Say(const char* utf8Text) { ShowPrompt(kPromptPlain, kMessageError, "%s", Gb(utf8Text).c_str()); }

// "HZBZBT.04A": a header file of the current task's table, by the year's last two digits.
std::string HeaderName(const char* kind, int table) {
    const std::string& year = Context().CurrentYearText;
    // A year text shorter than two characters is used whole; subtracting 2 from its size would
    // wrap and make substr throw.
    const std::string yy = year.size() >= 2 ? year.substr(year.size() - 2) : year;
    char name[40];
    // '@' comes just before 'A', so table 2 gives 'B'. The clamp keeps the character between '@'
    // and 'Z'.
    std::snprintf(name, sizeof name, "%s.%s%c", kind, yy.c_str(), static_cast<char>('@' + std::clamp(table, 0, 26)));
    return name;
}

}  // namespace

TCPreForm::TCPreForm(QWidget* parent) : CTypePreview(parent) {
    SetCaption(Gb("C类报表打印"));
    SetFont(ui::MakeFont("宋体", -14));
    units_.nameBytes = kHeadingBytes;
}

void TCPreForm::FormCreate() {
    CTypePreview::FormCreate();
    XG_hbt->setEnabled(false);
}

int TCPreForm::PrintAggCTable(int table, const TableParamRecord& record, std::string_view dataFile,
                              std::string_view footPath, bool preview) {
    EnsureCreated();
    units_.data.Close();
    units_.rows = std::max<int>(record.Rows, 0);
    int units = 0;
    {
        // The probe lives only in this block, so it is gone before ShowUnitPages gets the same
        // file name. A file that is not open counts as 0 units and goes on.
        r_open probe;
        if (!ProbeDataFile(probe, dataFile, Context().DataFolder)) return 0;
        units = probe.IsOpen() ? std::max(probe.RecordCount(), 0) : 0;
        // The file comes from floppies and from the other program: a record too short for the
        // table's rows is never read past its end.
        if (units > 0 && !CTypeResults::RecordsHoldRows(probe, units_.rows)) {
            Say("结果文件与表不符");
            return 0;
        }
    }
    const CTypeLayout::Limits limits{.mostUnits = 0, .refuseNoRoom = false, .needRows = false};
    // The units counted above size the layout, so the probe has to come first.
    const CTypeLayout::Refusal refusal = units_.layout.Build(HeaderName("HZBZBT", table), HeaderName("HZBHBTC", table),
                                                             Context().ParaFolder, units, limits);
    if (refusal == CTypeLayout::Refusal::NoDataColumn) {
        Say("横表头没有数据栏");
        return 0;
    }
    if (refusal == CTypeLayout::Refusal::Unread) {
        ShowFileReadFault(units_.layout.UnreadFile());
        return 0;
    }
    if (refusal == CTypeLayout::Refusal::NoRoom) {
        Say("横表头太宽,放不下单位栏");
        return 0;
    }

    return ShowUnitPages(record, footPath, dataFile, Context().DataFolder, units, preview, true);
}

QV_REGISTER_FORM(TCPreForm)

}  // namespace qv::sumbrant
