/*
 * Collects the names of the current period's databases and fills a combo box with them. Items are
 * added in the order of the vector, so the index FillDatabaseList returns suits both the box and
 * the names.
 */
#include "tables/unitlist/PeriodDatabaseList.h"

#include <algorithm>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>

#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/picklists/FilePickList.h"
#include "core/tasks/TaskPaths.h"
#include "core/layout/HeaderItems.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"

namespace qv {

namespace {

constexpr std::size_t kMaxDatabases = 300;
constexpr int kDropDownEntries = 15;

}  // namespace

std::optional<std::vector<std::string>> ListPeriodDatabases() {
    const std::optional<std::vector<FileFindRecord>> files = ListPickFilesOrSay(kPickDatabases, 0);
    if (!files) return std::nullopt;
    std::vector<std::string> names;
    for (const FileFindRecord& file : *files) {
        if (names.size() == kMaxDatabases) break;
        names.push_back(file.name);
    }
    return names;
}

int FillDatabaseList(QComboBox& list, const std::vector<std::string>& names, std::string_view wanted) {
    // Clearing and refilling would otherwise emit index changes, and a form listening to them
    // would react to a half-filled list.
    const QSignalBlocker quiet(&list);
    list.clear();
    for (const std::string& name : names) list.addItem(ui::ToQString(name));
    // Three names show 3 rows and 40 show 15; an empty list still asks for 1.
    list.setMaxVisibleItems(std::min<int>(kDropDownEntries, std::max<int>(1, list.count())));
    const std::string key = text::UpperCase(std::string(wanted.substr(0, kDatabaseNameLength)));
    // Index 0 stands when nothing matches, and is returned for empty names too, so a caller must
    // rule that out before indexing.
    int chosen = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (text::UpperCase(names[i]) == key) {
            chosen = static_cast<int>(i);
            break;
        }
    }
    list.setCurrentIndex(chosen);
    return chosen;
}

}  // namespace qv
