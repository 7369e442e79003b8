#include "tables/unitdb/UnitOperations.h"

#include <algorithm>
#include <functional>

#include "core/context/TaskContext.h"
#include "core/evaluator/FormulaText.h"
#include "core/layout/DatabaseLayout.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "core/text/TextHelpers.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"
#include "core/database/DatabaseWriter.h"
#include "core/database/RecordStream.h"

namespace qv {

namespace {

std::string_view TextOf(std::span<const std::uint8_t> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(end - bytes.begin())};
}

// The main code of a whole record.
std::string_view MainCodeOf(std::span<const std::uint8_t> record, const UnitListBytes& bytes) {
    if (bytes.codeLast < bytes.codeFirst || bytes.codeLast > record.size()) return {};
    return TextOf(record.subspan(bytes.codeFirst - 1U, bytes.codeLast - bytes.codeFirst + 1U));
}

// A record of the database that did not read: said as a read, or the database as damaged when it
// is shorter than its count.
void ReadFailed(const r_open& database) {
    if (database.HoldsItsRecords()) {
        ShowFileReadFault(database.Path());
    } else {
        ShowFileStructureFault(database.Path());
    }
}

void WriteFailed(std::string_view name) {
    ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)数据库写盘失败,数据库未改变").c_str(), std::string(name).c_str());
}

// The database copied into a work file beside it, record by record in blocks, and put in its
// place only when every write succeeded; the work file goes when this ends without Commit.
class Rewrite {
public:
    Rewrite(r_open& database, std::string_view name)
        : database_(database), writer_(Context().DataFolder, name, database) {}

    bool Ok() const { return writer_.Ok(); }
    // False after the message when the work file could not be made: the database's descriptors
    // that did not read are named as such, a work file that could not be made as a failed write.
    bool Begun(std::string_view name) const {
        if (writer_.SourceUnread()) {
            ShowFileReadFault(database_.Path());
        } else if (!writer_.Ok()) {
            WriteFailed(name);
        }
        return writer_.Ok();
    }
    std::int32_t Written() const { return writer_.Written(); }
    void Put(std::span<const std::uint8_t> record) { writer_.Put(record); }

    // Moves the work file over the database, held open until it is replaced so that no other
    // program writes it between, then closes it; false after the message when a write or the
    // move failed (the database then left open and unchanged).
    bool Commit(std::string_view name) {
        if (!writer_.Finish()) {
            WriteFailed(name);
            return false;
        }
        writer_.HoldsTarget(database_.Descriptor());
        if (!writer_.Commit()) {
            ShowDatabaseNotWritten(Context().DataFolder, name);
            return false;
        }
        database_.Close();
        return true;
    }

private:
    r_open& database_;
    DatabaseWriter writer_;
};

bool RefuseProtected(r_open& database) {
    if (database.GetUserInt(kDatabaseProtectedUserInt) == 0) return false;
    ShowCodedMessage(kMsgDatabaseProtected, kMessageError);
    return true;
}

}  // namespace

bool ReadUnitListBytes(r_open& database, UnitListBytes& bytes) {
    bytes = {};
    FieldDescriptor code;
    if (database.FieldCount() < 1 || database.ReadField(1, code) <= 0 || code.First != 1 ||
        code.Last > database.RecordLength()) {
        return false;
    }
    bytes.codeFirst = code.First;
    bytes.codeLast = code.Last;
    FieldDescriptor name;
    const bool hasName = database.FieldCount() >= 2;
    // A name field whose descriptor did not read would list every unit without its name.
    if (hasName && database.ReadField(2, name) <= 0) return false;
    if (hasName && name.First > code.Last && name.Last >= name.First && name.Last <= database.RecordLength()) {
        bytes.nameFirst = name.First;
        bytes.nameLast = name.Last;
    }
    return true;
}

std::vector<UnitRow> ReadUnitRows(r_open& database, const UnitListBytes& bytes, std::int32_t top, int rows) {
    std::vector<UnitRow> out;
    const std::uint16_t last = std::max(bytes.codeLast, bytes.nameLast);
    if (last == 0 || top < 1) return out;
    std::vector<std::uint8_t> buffer(last);
    const std::int32_t end = std::min<std::int64_t>(database.RecordCount(), std::int64_t{top} + rows - 1);
    for (std::int32_t n = top; n <= end; ++n) {
        UnitRow& row = out.emplace_back();
        if (database.ReadPart(1, last, buffer.data(), n) <= 0) {
            row.Read = false;
            continue;
        }
        row.Code = std::string(MainCodeOf(buffer, bytes));
        if (bytes.nameFirst > 0) {
            row.Name = std::string(TextOf(std::span<const std::uint8_t>(buffer).subspan(
                bytes.nameFirst - 1U, bytes.nameLast - bytes.nameFirst + 1U)));
        }
    }
    return out;
}

std::int32_t FindUnit(r_open& database, const UnitListBytes& bytes, std::string_view text) {
    if (text.empty()) return 1;
    if (bytes.codeLast < bytes.codeFirst) return 0;
    std::vector<std::uint8_t> buffer(bytes.codeLast - bytes.codeFirst + 1U);
    auto code = [&](std::int32_t n, std::string_view& out) {
        if (database.ReadPart(bytes.codeFirst, bytes.codeLast, buffer.data(), n) <= 0) return false;
        out = TextOf(buffer);
        return true;
    };
    std::int32_t low = 1;
    std::int32_t high = database.RecordCount();
    std::string_view have;
    while (low <= high) {
        const std::int32_t middle = low + (high - low) / 2;
        if (!code(middle, have)) return 0;
        const int order = CompareNoCase(text, have);
        if (order == 0) return middle;
        if (order < 0) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    // No equal code: the first code above the text is the one that may begin with it.
    if (low <= database.RecordCount() && code(low, have) && have.size() >= text.size() &&
        CompareNoCase(have.substr(0, text.size()), text) == 0) {
        return low;
    }
    return 0;
}

std::int32_t FindUnitUnordered(r_open& database, const UnitListBytes& bytes, std::string_view text) {
    if (text.empty()) return 1;
    if (bytes.codeLast < bytes.codeFirst) return 0;
    std::vector<std::uint8_t> buffer(bytes.codeLast - bytes.codeFirst + 1U);
    std::int32_t beginning = 0;
    for (std::int32_t n = 1; n <= database.RecordCount(); ++n) {
        if (database.ReadPart(bytes.codeFirst, bytes.codeLast, buffer.data(), n) <= 0) break;
        const std::string_view have = TextOf(buffer);
        if (CompareNoCase(text, have) == 0) return n;
        if (beginning == 0 && have.size() >= text.size() && CompareNoCase(have.substr(0, text.size()), text) == 0) {
            beginning = n;
        }
    }
    return beginning;
}

std::int32_t AddUnit(r_open& database, std::string_view name, std::span<const std::uint8_t> record,
                     Progress& progress) {
    if (RefuseProtected(database)) return 0;
    UnitListBytes bytes;
    if (record.size() != database.RecordLength()) return 0;
    // Descriptors that did not read give no code to place the unit by: said, not passed over.
    if (!ReadUnitListBytes(database, bytes)) {
        ShowFileReadFault(database.Path());
        return 0;
    }
    const std::string code(MainCodeOf(record, bytes));

    Rewrite rewrite(database, name);
    if (!rewrite.Begun(name)) return 0;
    const std::int32_t count = database.RecordCount();
    progress.Start(Gb("正在增加企业"), count, true);
    std::int32_t placed = 0;
    bool stopped = false;
    {
        RecordStream stream(database);
        for (std::int32_t k = 1; k <= count && rewrite.Ok(); ++k) {
            if (!progress.Step()) {
                stopped = true;
                break;
            }
            const std::span<const std::uint8_t> old = stream.Record(k);
            if (old.empty()) {
                stopped = true;
                ReadFailed(database);
                break;
            }
            const int order = CompareNoCase(code, MainCodeOf(old, bytes));
            if (order == 0) {
                ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("存在相同企业").c_str());
                stopped = true;
                break;
            }
            if (order < 0 && placed == 0) {
                rewrite.Put(record);
                placed = rewrite.Written();
            }
            rewrite.Put(old);
        }
    }
    progress.End();
    if (stopped) return 0;
    if (placed == 0) {
        rewrite.Put(record);
        placed = rewrite.Written();
    }
    return rewrite.Commit(name) ? placed : 0;
}

bool DeleteUnit(r_open& database, std::string_view name, std::int32_t n, Progress& progress) {
    if (RefuseProtected(database)) return false;
    const std::int32_t count = database.RecordCount();
    if (n < 1 || n > count) return false;
    Rewrite rewrite(database, name);
    if (!rewrite.Begun(name)) return false;
    progress.Start(Gb("正在删除企业"), count, true);
    bool stopped = false;
    {
        RecordStream stream(database);
        for (std::int32_t k = 1; k <= count && rewrite.Ok(); ++k) {
            if (!progress.Step()) {
                stopped = true;
                break;
            }
            if (k == n) continue;
            const std::span<const std::uint8_t> old = stream.Record(k);
            if (old.empty()) {
                stopped = true;
                ReadFailed(database);
                break;
            }
            rewrite.Put(old);
        }
    }
    progress.End();
    return !stopped && rewrite.Commit(name);
}

bool ProtectionKeyMatches(std::string_view typed, bool& empty) {
    std::string key(typed);
    NormaliseBlanks(key, kBlanksRemoveAll);
    empty = key.empty();
    return !empty && text::UpperCase(key) == Context().CurrentTask.FolderId;
}

ProtectionToggle ToggleProtection(r_open& database, std::string_view name) {
    ProtectionToggle toggle;
    const bool wanted = database.GetUserInt(kDatabaseProtectedUserInt) == 0;
    database.SetUserInt(kDatabaseProtectedUserInt, wanted ? 1 : 0);
    toggle.HeaderWritten = database.Close() == 0;
    toggle.Opened = database.Open(name, Context().DataFolder, kAccessUpdate);
    toggle.Reopened = toggle.Opened > 0;
    toggle.Protected = toggle.Reopened && database.GetUserInt(kDatabaseProtectedUserInt) != 0;
    if (toggle.Reopened && toggle.Protected != wanted) toggle.HeaderWritten = false;
    if (!toggle.HeaderWritten) {
        ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)数据库的保护标志写盘失败").c_str(), std::string(name).c_str());
    }
    return toggle;
}

}  // namespace qv
