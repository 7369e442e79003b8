#pragma once
// The result list of the estimation result editors (fixed and floating): a table's results in
// ANAL as " name size date" lines, the one to open chosen from the name the editor was given.

#include <string>
#include <string_view>
#include <vector>

class QComboBox;

namespace qv {
struct TableParamRecord;
}

namespace orvenda {

struct EditorResultList {
    std::vector<std::string> Names;  // the results' file names ("CSJG03.005"), sorted by name
    std::vector<std::string> Lines;  // " %-12s %8ld %s": name, size, last write "MM-DD-YY"
    int Selected = -1;               // the entry to open; -1 when the table has no result
    bool Unread = false;             // ANAL did not list (said): no entries

    // The file name of the selected entry, or empty.
    std::string Current() const;
};

// Lists table n's results (at most 100) and selects the one whose stem equals the stem of
// `wanted` (any case), else the last whose name begins with "CSJG", else the first. A fixed table
// (`fixedShape` given) without any result first gets its default result ("CSJG.nnn" in an annual
// task, "CSJGpp.nnn" otherwise) with rows x columns zeros; a floating table gets none. An ANAL that
// did not list is said, and gives no entries and no default.
EditorResultList ListEditorResults(int table, std::string_view wanted, const qv::TableParamRecord* fixedShape);

// Shows the lines in `list` with the selected one current, without its change signal.
void ShowEditorResults(QComboBox& list, const EditorResultList& results);

}  // namespace orvenda
