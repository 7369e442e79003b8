/*
 * Fills a combo box with drive letters, each kept as item data so that ChosenDrive need not parse
 * the shown text.
 */
#include "core/taskmgr/TaskDriveList.h"

#include <algorithm>
#include <string>

#include <QtWidgets/QComboBox>

#include "core/taskops/TaskOperations.h"

namespace qv::orvenda {

void FillDriveList(QComboBox& list, char keep, char select, int which) {
    std::string letters = TaskDriveLetters(which);
    // With C and E offered and D to keep, sorting gives C, D, E.
    if (keep != 0 && letters.find(keep) == std::string::npos) {
        letters += keep;
        std::sort(letters.begin(), letters.end());
    }
    list.clear();
    for (char letter : letters) list.addItem(QStringLiteral("%1:").arg(QChar(letter)), QChar(letter));
    const int at = list.findData(QChar(select));
    list.setCurrentIndex(at >= 0 ? at : 0);
}

char ChosenDrive(const QComboBox& list) {
    // An empty list has no current data, which gives 0.
    const QVariant data = list.currentData();
    return data.isValid() ? static_cast<char>(data.toChar().toLatin1()) : 0;
}

}  // namespace qv::orvenda
