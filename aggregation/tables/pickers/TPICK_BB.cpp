/*
 * Lists the task's tables in a modal form and reads the chosen one's record into the caller's.
 * Both drivers zero the record first, stop before making a form if the table list is refused, then
 * turn the chosen row into a table number through the list. Only the driver with periods calls
 * SetPeriods, so in the other the period box stays hidden.
 */
#include "aggregation/tables/pickers/TPICK_BB.h"

#include "aggregation/tables/pickers/AggPeriodBox.h"

#include <QtWidgets/QLabel>

#include "controls/lists/TMyStringGrid.h"
#include "core/messages/PageMessages.h"
#include "core/pickers/TPICK_BB.h"
#include "core/picklists/TablePickList.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

TPICK_BB::TPICK_BB(QWidget* parent) : ReportPickForm(parent, Gb("选择报表")) {
    yfxz_ = new AggPeriodBox(this);
    yfxz_->setGeometry(HintPanel().geometry());
    yfxz_->hide();
    connect(yfxz_, &QComboBox::currentIndexChanged, this, [this] { ui::Guarded([this] { YFXZChange(); }); });
}

void TPICK_BB::SetPeriods(AggPeriodList periods, int item) {
    yfxz_->SetPeriods(std::move(periods), item);
    // Must follow the box's own SetPeriods: Offered() reads the list just handed over, and box and
    // hint share one place.
    HintPanel().setVisible(!yfxz_->Offered());
}

std::string TPICK_BB::ResultName() const { return yfxz_->ResultName(); }

int TPICK_BB::PeriodItem() const { return yfxz_->Item(); }

void TPICK_BB::YFXZChange() { Grid().setFocus(); }

int PickOneAggReport(int initialRow, TableParamRecord& record, int kind, bool newRow, std::string_view caption) {
    record = TableParamRecord{};
    const TableList list = ListTables(kind, newRow);
    if (orvenda::SayTableListRefused(list)) return 0;
    auto form = ui::NewForm<TPICK_BB>();
    form->SetCaption(caption);
    form->SetEntries(list.entries, initialRow);
    form->ShowModal();
    const int row = form->ChosenRow();
    form.reset();
    if (row == 0) return 0;
    const int table = list.tables[static_cast<std::size_t>(row - 1)];
    // Rows and table numbers can differ: with the inter-table entry first, row 3 reads table 2,
    // yet 3 is returned. Rows without a defined table number leave the record zero.
    if (table >= 1 && table <= list.tableCount) {
        // A blank record would be taken for a table not yet defined.
        std::string unread;
        ReadPickedTable(kind, table, record, &unread);
        if (!unread.empty()) {
            ShowFileReadFault(unread);
            return 0;
        }
    }
    return row;
}

int PickAggReportAndPeriod(int initialRow, TableParamRecord& record, std::string& resultName, int& periodItem,
                           std::string_view caption) {
    record = TableParamRecord{};
    const TableList list = ListTables(kPickAggTables, false);
    if (orvenda::SayTableListRefused(list)) return 0;
    if (list.entries.empty()) return 0;
    resultName.clear();
    // Results that did not list (said) are not offered as none.
    std::optional<AggPeriodList> periods = ListAggPeriods();
    if (!periods) return 0;
    const bool withPeriods = !periods->entries.empty();
    auto form = ui::NewForm<TPICK_BB>();
    form->SetCaption(caption);
    form->SetEntries(list.entries, initialRow);
    // The caller counts entries from 1, the box from 0: 3 selects index 2, while 12 over three
    // entries falls back to index 0.
    form->SetPeriods(std::move(*periods), periodItem - 1);
    form->ShowModal();
    const int row = form->ChosenRow();
    if (row == 0) return 0;
    const int table = list.tables[static_cast<std::size_t>(row - 1)];
    std::string unread;
    ReadPickedTable(kPickAggTables, table, record, &unread);
    if (!unread.empty()) {
        ShowFileReadFault(unread);
        return 0;
    }
    // Read from the box itself, so the form has to be still alive here.
    resultName = form->ResultName();
    // Without periods Item() gives 0, which would overwrite the caller's remembered entry with 1.
    if (withPeriods) periodItem = form->PeriodItem() + 1;
    return table;
}

QV_REGISTER_FORM(TPICK_BB)

}  // namespace qv::sumbrant
