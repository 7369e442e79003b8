#include "tables/dbmanage/CodeReplacement.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/layout/DatabaseLayout.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "core/database/MainCodes.h"
#include "core/database/DatabaseWriter.h"

namespace qv {

namespace {

bool Ask(const std::string& gbFormat, std::string_view code, std::string_view name) {
    return ShowCodedMessage(kMsgNone, kMessageYesNo, gbFormat.c_str(), std::string(code).c_str(),
                            std::string(name).c_str()) == kAnswerYes;
}

// A record file with its signature and every record its header counts: anything else is damaged,
// and nothing of it is to be copied into the database.
bool Whole(const r_open& file) {
    const auto& signature = file.Header().Signature;
    return file.HoldsItsRecords() && std::string_view(signature.data(), signature.size()) == kRecordSignature;
}

}  // namespace

int ReplaceCodesFromLibrary(std::string_view name, Progress& progress) {
    const std::string db(name);
    r_open database;
    // One that is there and did not open, or is cut short, is said: no unit would be replaced.
    if (const int opened = database.Open(db, Context().DataFolder, kAccessRead); opened <= 0) {
        ShowFileOpenFault(Context().DataFolder + db, opened);
        return 0;
    }
    const int codeFields = DatabaseCodeFields(database);
    if (!Whole(database) || codeFields < 0) {
        ShowFileStructureFault(database.Path());
        return 0;
    }
    if (database.RecordCount() <= 0) return 0;
    if (database.GetUserInt(kDatabaseProtectedUserInt) != 0) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("数据库已保护,不能替换代码").c_str());
        return 0;
    }
    if (ShowCodedMessage(kMsgNone, kMessageYesNo, Gb("是否替换(%s)数据库中的代码").c_str(), db.c_str()) != kAnswerYes) {
        return 0;
    }
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(std::max(0, database.FieldCount())));
    if (fields.size() < 2) return 0;
    if (database.ReadFields(fields.data()) <= 0) {
        ShowFileReadFault(database.Path());
        return 0;
    }
    std::string libraryName = db;
    libraryName.back() = 'C';
    r_open library;
    if (const int opened = library.Open(libraryName, Context().CodeFolder, kAccessRead); opened <= 0) {
        if (opened == -ENOENT) {
            ShowCodedMessage(kMsgNone, kMessageError, Gb("代码库[%s]不存在").c_str(), libraryName.c_str());
        } else {
            ShowFileOpenFault(Context().CodeFolder + libraryName, opened);
        }
        return 0;
    }
    if (!Whole(library)) {
        ShowFileStructureFault(library.Path());
        return 0;
    }
    // The library's records are the database's code fields: anything else would overwrite values.
    const std::size_t codeBytes = fields[static_cast<std::size_t>(codeFields) - 1].Last;
    if (codeBytes == 0 || library.RecordLength() != codeBytes || codeBytes > database.RecordLength()) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("代码库与参数不符").c_str());
        return 0;
    }
    const FieldDescriptor& code = fields[0];
    const FieldDescriptor& unitName = fields[1];
    DatabaseWriter writer(Context().DataFolder, db, database);
    if (writer.SourceUnread()) {
        ShowFileReadFault(database.Path());
        return 0;
    }
    if (!writer.Ok()) {
        ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)数据库写盘失败,数据库未改变").c_str(), db.c_str());
        return 0;
    }
    const std::int32_t units = database.RecordCount();
    const std::int32_t entries = library.RecordCount();
    std::vector<std::uint8_t> unit(database.RecordLength());
    std::vector<std::uint8_t> entry(codeBytes);
    std::vector<std::uint8_t> fresh(database.RecordLength());
    progress.Start(FormatText(Gb("正在替换: %s").c_str(), db.c_str()), std::max(units, entries), true);
    const std::string askInsert = Gb("数据库中查不到<%s>\n名称: %-50s\n是否插入");
    const std::string askDrop = Gb("代码库中查不到<%s>\n名称: %-50s\n是否删除");
    bool stopped = false;
    const r_open* unread = nullptr;  // the file a record of which did not read
    std::int32_t j = 1;
    std::int32_t i = 1;
    while ((j <= units || i <= entries) && unread == nullptr) {
        if (!progress.Step()) {
            stopped = true;
            break;
        }
        if (j <= units && database.ReadRecord(j, unit.data()) <= 0) unread = &database;
        if (i <= entries && unread == nullptr && library.ReadRecord(i, entry.data()) <= 0) unread = &library;
        if (unread != nullptr) break;
        const int order = j > units    ? 1
                          : i > entries ? -1
                                        : CompareMainCodes(FieldTextView(code, unit), FieldTextView(code, entry));
        if (order == 0) {
            std::copy(entry.begin(), entry.end(), unit.begin());
            writer.Put(unit);
            ++j;
            ++i;
        } else if (order > 0) {
            if (Ask(askInsert, FieldTextView(code, entry), FieldTextView(unitName, entry))) {
                std::fill(fresh.begin(), fresh.end(), std::uint8_t{0});
                std::copy(entry.begin(), entry.end(), fresh.begin());
                writer.Put(fresh);
            }
            ++i;
        } else {
            if (!Ask(askDrop, FieldTextView(code, unit), FieldTextView(unitName, unit))) writer.Put(unit);
            ++j;
        }
    }
    progress.End();
    if (stopped) return 0;
    if (unread != nullptr) {
        ShowFileReadFault(unread->Path());
        return 0;
    }
    // The database stays open until its file is replaced: its open keeps other programs'
    // writers out until then.
    library.Close();
    writer.HoldsTarget(database.Descriptor());
    if (!writer.Commit()) {
        ShowDatabaseNotWritten(Context().DataFolder, db);
        return 0;
    }
    return 1;
}

}  // namespace qv
