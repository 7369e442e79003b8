/*
 * Wraps the export of a database to text and the import of a text as a database with the questions
 * and refusals around them. Both work out the target path, look whether something is there, ask
 * before replacing it, and pass the hold taken at that look on to the function that does the
 * conversion. The import also builds the field list of the current layout, which the text is read
 * against.
 */
#include "tables/dbmanage/TextExchange.h"

#include <vector>

#include "core/context/TaskContext.h"
#include "core/database/DatabaseWriter.h"
#include "core/helpers/HoldToReplace.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/FileInfo.h"
#include "platform/files/OutsideName.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Cuts at the first point; without one, find gives npos and the whole name is kept.
std::string_view StemOf(std::string_view name) { return name.substr(0, name.find('.')); }

}  // namespace

std::string ImportTargetName(std::string_view textName) {
    const std::size_t dot = textName.find('.');
    // The extension runs from the first point, so a.asi passes while a.b.asi is refused for its
    // .B.ASI.
    if (dot == std::string_view::npos || text::UpperCase(textName.substr(dot)) != ".ASI") return {};
    std::string target = text::UpperCase(textName.substr(0, dot)) + "." + CurrentYearDigits() + PeriodLetter();
    return files::IsSafeOutsideName(target) ? target : std::string();
}

TextRun ExportDatabaseToText(std::string_view database, Progress& progress) {
    const std::string textName = std::string(StemOf(database)) + ".ASI";
    const std::string path = JoinPath(textName, Context().TempFolder);
    // Held from the question to the export's commit, or claimed where none is.
    WorkCopies holds;
    const TargetLook old = LookToReplaceOrSay(path, holds);
    if (old.Failed()) return TextRun::Failed;
    if (old.Found() &&
        ShowCodedMessage(kMsgNone, kMessageYesNo, "%s", Gb("该文本格式文件已存在,覆盖吗?").c_str()) != kAnswerYes) {
        // A No is Empty, not Failed: nothing went wrong and nothing was written.
        return TextRun::Empty;
    }
    return ExportDatabaseText(database, Context().DataFolder, Context().TempFolder + textName, progress,
                              holds.HoldOf(path));
}

TextRun ImportTextToDatabase(std::string_view textName, Progress& progress) {
    const std::string target = ImportTargetName(textName);
    if (target.empty()) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("指定错").c_str());
        return TextRun::Failed;
    }
    const std::string path = JoinPath(target, Context().DataFolder);
    // The database asked about is held from the question to the import's commit, and one not
    // there claimed: another program's save, protection set or new file meanwhile is refused,
    // never lost under the import.
    WorkCopies holds;
    const TargetLook existing = LookToReplaceOrSay(path, holds);
    if (existing.Failed()) return TextRun::Failed;
    if (existing.Found()) {
        if (ShowCodedMessage(kMsgNone, kMessageYesNo, Gb("数据库(%s)已存在,覆盖吗?").c_str(), target.c_str()) != kAnswerYes) {
            return TextRun::Empty;
        }
        // Asked only after a Yes; protection refuses the import whatever the answer was.
        if (RefusedAsProtected(target, Context().DataFolder, Gb("数据库已保护,不能转入"))) return TextRun::Failed;
    }
    const int codeFields = CountDatabaseFields(kLayoutCodeFieldsOnly, "");
    // The whole layout is counted only when there are code fields; otherwise total stays 0 and the
    // import fails before any text is read.
    const int total = codeFields > 0 ? CountDatabaseFields(kLayoutWhole, "") : 0;
    if (total <= 0) return TextRun::Failed;
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(total));
    // The list shrinks to the number of fields really built. A negative result becomes 0, and the
    // empty list is refused on the next line.
    fields.resize(static_cast<std::size_t>(std::max(0, BuildDatabaseFields(kLayoutWhole, fields, true, ""))));
    if (fields.empty()) return TextRun::Failed;
    return ImportDatabaseText(textName, Context().TempFolder, target, Context().DataFolder, fields, codeFields, progress,
                              holds.HoldOf(path));
}

}  // namespace qv
