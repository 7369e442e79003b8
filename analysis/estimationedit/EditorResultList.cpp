/*
 * Builds the result list of one table and picks the entry to open. ListEditorResults works without
 * widgets: it asks for the table's files, may create a default result and list again, then makes a
 * name and a display line per file. ShowEditorResults puts those lines into a combo box in the
 * same order, so a combo index can be used as an index into Names.
 */
#include "analysis/estimationedit/EditorResultList.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>

#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimationmanager/ManagerLists.h"
#include "core/context/TaskContext.h"
#include "core/layout/TableParamRecord.h"
#include "core/layout/ValueFile.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"

namespace orvenda {

namespace {

// A name without a dot is returned whole, since find then gives npos.
std::string ResultStem(std::string_view name) { return std::string(name.substr(0, name.find('.'))); }

bool SameName(std::string_view a, std::string_view b) { return qv::text::UpperCase(a) == qv::text::UpperCase(b); }

}  // namespace

std::string EditorResultList::Current() const {
    return Selected >= 0 && static_cast<std::size_t>(Selected) < Names.size() ? Names[static_cast<std::size_t>(Selected)]
                                                                                : std::string();
}

EditorResultList ListEditorResults(int table, std::string_view wanted, const qv::TableParamRecord* fixedShape) {
    EditorResultList list;
    std::optional<std::vector<qv::FileFindRecord>> listed = qv::ListTableResults(table);
    // A folder that did not list is no table without results: no default is made over it.
    if (listed && listed->empty() && fixedShape != nullptr) {
        // The default is fitted with the rows and columns of fixedShape. When the fit does not
        // return 1, the empty listing stands and Selected remains -1.
        const std::string name = qv::ResultFileName(qv::DefaultResultStem("", qv::Context().CurrentPeriod), table);
        if (qv::FitValueFile(qv::kValueFileEstimation, fixedShape->Rows, fixedShape->Columns, fixedShape->Rows, name,
                             qv::Context().AnalFolder) == 1) {
            listed = qv::ListTableResults(table);
        }
    }
    if (!listed) {
        list.Unread = true;
        return list;
    }
    const std::vector<qv::FileFindRecord>& files = *listed;
    const std::string wantedStem = ResultStem(wanted);
    int match = -1;
    int latestDefault = -1;
    for (const qv::FileFindRecord& file : files) {
        const int entry = static_cast<int>(list.Names.size());
        // DOS date layout: day in bits 0-4, month in bits 5-8, years since 1980 from bit 9. 22639
        // is 44, 3 and 15, shown as "03-15-24".
        const unsigned date = file.dosDate;
        list.Names.push_back(file.name);
        list.Lines.push_back(qv::FormatText(" %-12s %8lld %02u-%02u-%02u", file.name.c_str(),
                                            static_cast<long long>(file.size), (date >> 5) & 0x0F, date & 0x1F,
                                            (1980 + (date >> 9)) % 100));
        const std::string stem = ResultStem(file.name);
        // The first equal stem wins, while the CSJG fallback below is overwritten until the last
        // one. An empty wanted name matches nothing.
        if (match < 0 && !wantedStem.empty() && SameName(stem, wantedStem)) match = entry;
        if (SameName(stem.substr(0, 4), "CSJG")) latestDefault = entry;
    }
    if (!list.Names.empty()) list.Selected = match >= 0 ? match : latestDefault >= 0 ? latestDefault : 0;
    return list;
}

void ShowEditorResults(QComboBox& list, const EditorResultList& results) {
    // Clearing and filling the combo moves its current index, which would otherwise run the
    // editor's change handler halfway through.
    const QSignalBlocker quiet(&list);
    list.clear();
    for (const std::string& line : results.Lines) list.addItem(qv::ui::ToQString(line));
    list.setCurrentIndex(results.Selected);
}

}  // namespace orvenda
