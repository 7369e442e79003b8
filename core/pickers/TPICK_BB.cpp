/*
 * Lets a person choose tables of the current task, or upload files, from a list on a modal form,
 * and turns the chosen rows back into what the caller needs. Each driver first gets its list and
 * reports a refusal, then calls Run, which sets up a fresh TPICK_BB, shows it and hands back row
 * numbers counted from 1. A driver then looks up row - 1 in a vector kept parallel to the entries:
 * table numbers for the tables, file names for the uploads. The drivers return 0 whenever nothing
 * usable was chosen.
 */
#include "core/pickers/TPICK_BB.h"

#include "controls/lists/TMyStringGrid.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/picklists/TablePickList.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"

namespace qv::orvenda {

using namespace ui;

namespace {

// Shows the form over `entries` and returns the chosen rows (from 1); `confirmed`, when given,
// tells 确定 from leaving.
std::vector<int> Run(std::vector<std::string> entries, int initialRow, bool single, std::string_view caption,
                     std::string_view gbHint, const char* listTitle = nullptr, bool* confirmed = nullptr) {
    auto form = NewForm<TPICK_BB>();
    form->SetCaption(caption);
    form->SetEntries(std::move(entries), initialRow, single);
    form->SetHint(gbHint);
    if (listTitle != nullptr) form->SetListTitle(Gb(listTitle));
    form->ShowModal();
    if (confirmed != nullptr) *confirmed = form->Confirmed();
    return form->Chosen();
}

}  // namespace

TPICK_BB::TPICK_BB(QWidget* parent) : ReportPickForm(parent, Gb("基层报表定义--选择报表")) {}

void TPICK_BB::SetListTitle(std::string_view gbTitle) { Grid().SetCells(1, 0, std::string(gbTitle)); }

void TPICK_BB::SetEntries(std::vector<std::string> entries, int initialRow, bool single) {
    ReportPickForm::SetEntries(std::move(entries), initialRow);
    SetMultiSelect(!single);
}

// Handles only a list that is unread and has a directory name to put in the message; false lets
// the caller go on. Damage is tested first, so a damaged directory with a tableCount of 0 is
// reported as damaged and not as an open fault.
bool SayTableListRefused(const TableList& list) {
    if (!list.unread || list.directory.empty()) return false;
    // A damaged directory (its header refused, or cut short of its count) is said to be; one
    // refused whole otherwise as its open was; one that opened but whose record did not read
    // did not read.
    if (list.damaged) {
        ShowFileStructureFault(list.directory);
    } else if (list.tableCount == 0) {
        ShowFileOpenFault(list.directory, list.opened);
    } else {
        ShowFileReadFault(list.directory);
    }
    return true;
}

int PickOneReport(int initialRow, TableParamRecord& record, int kind, bool newTable, std::string_view caption) {
    // Zeroed before any return, so the caller does not see parameters left from an earlier pick.
    record = TableParamRecord{};
    const TableList list = ListTables(kind, newTable);
    if (SayTableListRefused(list)) return 0;
    const std::vector<int> chosen = Run(list.entries, initialRow, true, caption, Gb("仅能选择一个报表"));
    if (chosen.empty()) return 0;
    const int row = chosen.front();
    const int table = list.tables[static_cast<std::size_t>(row - 1)];
    // The tables entry for a row can lie outside 1 to tableCount; then nothing is read and the
    // record stays zero, while the row is still returned. With tableCount 5, row 3 whose tables[2]
    // is 4 reads table 4.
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

int PickReports(std::vector<int>& rows, std::vector<TableParamRecord>& records, int kind, std::string_view caption,
                bool sayNoneChosen) {
    rows.clear();
    const TableList list = ListTables(kind, false);
    if (SayTableListRefused(list)) return 0;
    // Indexed by table number and not by choice: choosing only the row of table 5 fills records[4]
    // and leaves the rest zero.
    records.assign(static_cast<std::size_t>(list.tableCount), TableParamRecord{});
    if (list.unread) {
        ShowFileOpenFault(list.directory, list.opened);
        return 0;
    }
    if (list.entries.empty()) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("没有报表").c_str());
        return 0;
    }
    bool confirmed = false;
    const std::vector<int> chosen = Run(list.entries, 0, false, caption, Gb("允许选择多个报表"), nullptr, &confirmed);
    if (sayNoneChosen && confirmed && chosen.empty()) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("没有选择报表").c_str());
        return 0;
    }
    for (int row : chosen) {
        rows.push_back(row);
        const int table = list.tables[static_cast<std::size_t>(row - 1)];
        // A row with no table number still counts in rows but has no slot in records; table - 1
        // would index before its start.
        if (table < 1) continue;
        std::string unread;
        ReadPickedTable(kind, table, records[static_cast<std::size_t>(table - 1)], &unread);
        if (!unread.empty()) {
            ShowFileReadFault(unread);
            return 0;
        }
    }
    return static_cast<int>(rows.size());
}

int PickReportingUnitFile(std::string_view folder, std::string& name, int initialRow, std::string_view caption) {
    const std::optional<std::vector<FileFindRecord>> listed = ListUploadFiles(folder);
    if (!listed) return 0;  // said
    const std::vector<FileFindRecord>& files = *listed;
    if (files.empty()) {
        ShowCodedMessage(kMsgNone, kMessageInformation, "%s", Gb("没有上报文件").c_str());
        return 0;
    }
    std::vector<std::string> entries;
    std::vector<std::string> names;
    entries.reserve(files.size());
    for (const FileFindRecord& file : files) {
        UploadHeaderRead state = UploadHeaderRead::Read;
        std::string entry = UploadFileEntry(folder, file.name, &state);
        // Said and not offered: a header that did not read, or is cut short, is no unit's code
        // and name.
        if (state == UploadHeaderRead::Unread) {
            ShowFileReadFault(files::JoinWindowsPath(folder, file.name));
            continue;
        }
        if (state == UploadHeaderRead::Damaged) {
            ShowFileStructureFault(files::JoinWindowsPath(folder, file.name));
            continue;
        }
        // Pushed together so that both vectors skip the same files: if the second of three is
        // damaged, row 2 is the third file and names[1] is its name.
        entries.push_back(std::move(entry));
        names.push_back(file.name);
    }
    if (entries.empty()) return 0;
    const std::vector<int> chosen = Run(std::move(entries), initialRow, true, caption, Gb("仅能选择一个报入单位"), "报入单位");
    if (chosen.empty()) return 0;
    // name is written only here, so it keeps its old value on every return of 0.
    name = names[static_cast<std::size_t>(chosen.front() - 1)];
    return chosen.front();
}

QV_REGISTER_FORM(TPICK_BB)

}  // namespace qv::orvenda
