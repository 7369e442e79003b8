#include "tables/dbmanage/DatabaseText.h"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "core/layout/FieldValue.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/sort/RecordSort.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"
#include "core/database/DatabaseWriter.h"

namespace qv {

namespace {

constexpr std::size_t kChunkBytes = 1 << 20;
constexpr int kBytesPerStep = 1 << 16;

// Decimals as far as a number is written with them.
int WrittenDecimals(const FieldDescriptor& field) { return std::clamp<int>(field.Decimals, 0, 30); }

bool NeedsQuotes(std::string_view text) {
    if (text.empty()) return false;
    if (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' || text.back() == '\t') return true;
    return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

void AppendText(std::string& out, std::string_view text) {
    if (!NeedsQuotes(text)) {
        out.append(text);
        return;
    }
    out.push_back('"');
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

// A scaled integer with its decimal point put in: exactly the stored value.
void AppendScaled(std::string& out, std::int32_t stored, int decimals) {
    char digits[24];
    const std::int64_t wide = stored;
    const std::uint64_t magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
    char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    std::string_view number(digits, static_cast<std::size_t>(end - digits));
    if (wide < 0) out.push_back('-');
    if (decimals <= 0) {
        out.append(number);
        return;
    }
    const auto d = static_cast<std::size_t>(decimals);
    if (number.size() <= d) {
        out.append("0.");
        out.append(d - number.size(), '0');
        out.append(number);
        return;
    }
    out.append(number.substr(0, number.size() - d));
    out.push_back('.');
    out.append(number.substr(number.size() - d));
}

void AppendDouble(std::string& out, double value, int decimals) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc()) out.append(buffer, result.ptr);
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

TextLineError StoreNumberText(std::string_view item, int k, std::span<const FieldDescriptor> fields,
                              std::span<std::uint8_t> record) {
    item = TrimBlanks(item);
    if (item.empty()) return TextLineError::None;
    if (item.front() == '+') item.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(item.data(), item.data() + item.size(), value);
    if (result.ec == std::errc::result_out_of_range) return TextLineError::ValueTooLarge;
    if (result.ec != std::errc() || result.ptr != item.data() + item.size()) return TextLineError::NotANumber;
    if (SetFieldValue(k, value, fields, record) == 0) return TextLineError::ValueTooLarge;
    return TextLineError::None;
}

namespace {

void StoreText(std::string_view item, const FieldDescriptor& field, std::span<std::uint8_t> record) {
    if (field.First < 1 || field.Last < field.First || field.Last > record.size()) return;
    // A text keeps its terminating zero.
    const std::size_t room = field.Last - field.First;
    const std::string_view cut = item.size() <= room ? item : std::string_view(item.data(), text::CutAt(item, room).size());
    std::memcpy(record.data() + field.First - 1, cut.data(), cut.size());
}

std::string ErrorText(TextLineError error, int item) {
    switch (error) {
    case TextLineError::UnclosedQuote: return Gb("引号不成对");
    case TextLineError::NotANumber: return FormatText(Gb("第%d项不是数值").c_str(), item);
    case TextLineError::ValueTooLarge: return FormatText(Gb("第%d项数值超出字段范围").c_str(), item);
    case TextLineError::None: break;
    }
    return {};
}

// What is left of a last line that has no line end, once a CR and a DOS end-of-file mark are
// dropped: the export ends every line, so anything left is a line cut short.
std::string_view Unended(std::string_view tail) {
    while (!tail.empty() && (tail.back() == '\r' || tail.back() == '\x1a')) tail.remove_suffix(1);
    return tail;
}

}  // namespace

std::string NumberFieldText(const FieldDescriptor& field, std::span<const std::uint8_t> record) {
    std::string out;
    if (field.Type == kFieldScaled32) {
        if (field.First >= 1 && field.First + 3U <= record.size()) {
            AppendScaled(out, le::GetInt32(record.data() + field.First - 1), field.Decimals);
        } else {
            out.push_back('0');
        }
    } else {
        AppendDouble(out, FieldValueAt(field, record), WrittenDecimals(field));
    }
    return out;
}

bool IsTextField(const FieldDescriptor& field) { return field.Type >= kFieldText && field.Type <= 3; }
bool IsNumberField(const FieldDescriptor& field) { return field.Type == kFieldScaled32 || field.Type == kFieldDouble; }

void AppendTextLine(std::string& out, std::span<const FieldDescriptor> fields, std::span<const std::uint8_t> record) {
    bool first = true;
    for (const FieldDescriptor& field : fields) {
        const bool text = IsTextField(field);
        if (!text && !IsNumberField(field)) continue;
        if (!first) out.push_back(',');
        first = false;
        if (text) {
            AppendText(out, FieldTextAt(field, record));
        } else {
            out += NumberFieldText(field, record);
        }
    }
    out.append("\r\n");
}

TextLineError ParseTextLine(std::string_view line, std::span<const FieldDescriptor> fields, std::span<std::uint8_t> record,
                            int& item) {
    std::fill(record.begin(), record.end(), std::uint8_t{0});
    item = 0;
    std::size_t pos = 0;
    bool more = true;  // an item is still to come (true at the start: a line is at least one item)
    std::string unquoted;
    for (std::size_t k = 0; k < fields.size() && more; ++k) {
        const FieldDescriptor& field = fields[k];
        const bool text = IsTextField(field);
        if (!text && !IsNumberField(field)) continue;
        ++item;
        std::string_view value;
        if (pos < line.size() && line[pos] == '"') {
            unquoted.clear();
            std::size_t i = pos + 1;
            for (;;) {
                const std::size_t quote = line.find('"', i);
                if (quote == std::string_view::npos) return TextLineError::UnclosedQuote;
                unquoted.append(line.substr(i, quote - i));
                if (quote + 1 < line.size() && line[quote + 1] == '"') {
                    unquoted.push_back('"');
                    i = quote + 2;
                    continue;
                }
                pos = quote + 1;
                break;
            }
            if (pos < line.size() && line[pos] != ',') return TextLineError::UnclosedQuote;
            value = unquoted;
        } else {
            const std::size_t comma = line.find(',', pos);
            const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
            value = line.substr(pos, end - pos);
            if (value.find('"') != std::string_view::npos) return TextLineError::UnclosedQuote;
            pos = end;
        }
        more = pos < line.size();  // at a comma
        ++pos;
        if (text) {
            StoreText(value, field, record);
        } else if (const TextLineError error = StoreNumberText(value, static_cast<int>(k) + 1, fields, record);
                   error != TextLineError::None) {
            return error;
        }
    }
    return TextLineError::None;
}

namespace {

// A file written from the front in large pieces through the file layer (whose faults tests
// inject).
class TextSink {
public:
    explicit TextSink(const std::string& winPath) {
        const files::HostPath host = files::ToHostPath(winPath);
        if (host) fd_ = files::OpenShared(host.path, files::Access::Write, files::Disposition::CreateAlways, files::Share::DenyNone);
        ok_ = fd_ >= 0;
    }
    ~TextSink() { Close(); }
    bool Ok() const { return ok_; }
    void Write(std::string& bytes) {
        if (ok_ && !bytes.empty()) {
            ok_ = files::WriteAt(fd_, bytes.data(), bytes.size(), offset_) == static_cast<ssize_t>(bytes.size());
            offset_ += static_cast<off_t>(bytes.size());
        }
        bytes.clear();
    }
    bool Close() {
        if (fd_ >= 0 && files::CloseShared(fd_) != 0) ok_ = false;
        fd_ = -1;
        return ok_;
    }

private:
    int fd_ = -1;
    off_t offset_ = 0;
    bool ok_ = false;
};

class TextSource {
public:
    explicit TextSource(const std::string& winPath) {
        const files::HostPath host = files::ToHostPath(winPath);
        if (host) fd_ = files::OpenShared(host.path, files::Access::Read, files::Disposition::OpenExisting, files::Share::DenyNone);
        if (fd_ >= 0) {
            const std::optional<files::FileInfo> info = files::GetFileInfo(winPath);
            size_ = info ? static_cast<off_t>(info->size) : 0;
        }
    }
    ~TextSource() {
        if (fd_ >= 0) (void)files::CloseShared(fd_);  // read only: a failed close loses nothing
    }
    bool Open() const { return fd_ >= 0; }
    off_t Size() const { return size_; }
    // Reads up to kChunkBytes after the `held` bytes of `buffer`, which grows only when short of
    // room (so a read does not clear a megabyte first); the bytes read, 0 at the end, negative on
    // a failed read.
    ssize_t ReadInto(std::vector<char>& buffer, std::size_t& held) {
        if (buffer.size() < held + kChunkBytes) buffer.resize(held + kChunkBytes);
        const ssize_t got = files::ReadAt(fd_, buffer.data() + held, kChunkBytes, offset_);
        if (got > 0) {
            offset_ += got;
            held += static_cast<std::size_t>(got);
        }
        return got;
    }

private:
    int fd_ = -1;
    off_t size_ = 0;
    off_t offset_ = 0;
};

// `committed`: the file's Windows path after a commit that failed (said in use when another
// program's hold refused it).
void SayWriteFailed(std::string_view name, std::string_view committed = {}) {
    const std::string said = "(" + std::string(name) + Gb(")写盘失败,原文件未改变");
    if (committed.empty()) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", said.c_str());
    } else {
        ShowNotWritten(committed, said);
    }
}

}  // namespace

TextRun ExportDatabaseText(std::string_view name, std::string_view folder, std::string_view winTarget,
                           Progress& progress, int heldFd) {
    r_open database;
    const int opened = database.Open(name, folder, kAccessRead);
    // A database that is there but does not read is said, never taken for one without units.
    const auto unread = [&] {
        ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)数据库读盘失败").c_str(), std::string(name).c_str());
        return TextRun::Failed;
    };
    if (opened <= 0 && opened != -ENOENT) return unread();
    if (!database.IsOpen() || database.RecordCount() <= 0 || database.FieldCount() <= 0) return TextRun::Empty;
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(database.FieldCount()));
    if (database.ReadFields(fields.data()) <= 0) return unread();
    const std::size_t length = std::max<std::size_t>(1, database.RecordLength());
    const std::int32_t count = database.RecordCount();
    const std::string target(winTarget);
    files::ReplaceFile replace(target);
    replace.HoldsTarget(heldFd);
    TextSink sink(replace.WorkPath());
    progress.Start(FormatText(Gb("正在转换: %s").c_str(), std::string(name).c_str()), count, true);
    const std::int32_t perBlock = static_cast<std::int32_t>(std::max<std::size_t>(1, (256 * 1024) / length));
    std::vector<std::uint8_t> block(length * static_cast<std::size_t>(perBlock));
    std::string out;
    out.reserve(kChunkBytes + 65536);
    bool read = true;
    bool stopped = false;
    for (std::int32_t first = 1; first <= count && sink.Ok() && read && !stopped; first += perBlock) {
        const std::int32_t want = std::min(perBlock, count - first + 1);
        read = database.ReadRecords(first, block.data(), want) == want;
        for (std::int32_t i = 0; read && i < want; ++i) {
            if (!progress.Step()) {
                stopped = true;
                break;
            }
            AppendTextLine(out, fields, std::span<const std::uint8_t>(block).subspan(static_cast<std::size_t>(i) * length, length));
            if (out.size() >= kChunkBytes) sink.Write(out);
        }
    }
    sink.Write(out);
    const bool closed = sink.Close();
    progress.End();
    if (stopped) return TextRun::Stopped;
    if (!read) return unread();
    if (!closed || !replace.Commit()) {
        SayWriteFailed(target, replace.Target());
        return TextRun::Failed;
    }
    return TextRun::Done;
}

TextRun ImportDatabaseText(std::string_view textName, std::string_view textFolder, std::string_view target,
                           std::string_view dataFolder, std::span<const FieldDescriptor> fields, int codeFields,
                           Progress& progress, int heldFd) {
    const std::string name(textName);
    TextSource source(files::JoinWindowsPath(textFolder, textName));
    if (!source.Open()) {
        ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)文件打不开").c_str(), name.c_str());
        return TextRun::Failed;
    }
    DatabaseWriter writer(dataFolder, target, fields, codeFields);
    writer.HoldsTarget(heldFd);
    if (!writer.Ok()) {
        SayWriteFailed(target);
        return TextRun::Failed;
    }
    std::vector<std::uint8_t> record(writer.RecordLength());
    progress.Start(FormatText(Gb("正在转换: %s").c_str(), name.c_str()),
                   static_cast<int>(std::min<off_t>(source.Size() / kBytesPerStep + 1, 1 << 30)), true);
    std::vector<char> storage;
    std::size_t held = 0;      // bytes of `storage` read and not yet taken
    std::size_t start = 0;     // where the record being scanned starts
    std::size_t scanned = 0;   // bytes of the buffer looked at
    bool quoted = false;
    long line = 1;             // the line the record being scanned starts on
    long lines = 0;            // line ends seen before `scanned`
    TextRun result = TextRun::Done;
    TextLineError error = TextLineError::None;
    bool cut = false;  // the last line has no line end
    int item = 0;
    const auto take = [&](std::string_view text) {
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (text.empty()) return true;
        error = ParseTextLine(text, fields, record, item);
        if (error != TextLineError::None) return false;
        writer.Put(record);
        return true;
    };
    for (bool end = false; !end && result == TextRun::Done;) {
        const ssize_t got = source.ReadInto(storage, held);
        const std::string_view buffer(storage.data(), held);
        if (got < 0) {
            ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)文件读盘失败").c_str(), name.c_str());
            return TextRun::Failed;
        }
        end = got == 0;
        if (!progress.Step(static_cast<int>(got / kBytesPerStep))) {
            result = TextRun::Stopped;
            break;
        }
        // From quote to quote and line end to line end: a line end inside quotes belongs to
        // the item, but is counted as a line.
        const char* const base = buffer.data();
        while (scanned < buffer.size()) {
            const std::size_t rest = buffer.size() - scanned;
            if (quoted) {
                const auto* quote = static_cast<const char*>(std::memchr(base + scanned, '"', rest));
                const std::size_t stop = quote == nullptr ? buffer.size() : static_cast<std::size_t>(quote - base);
                lines += std::count(base + scanned, base + stop, '\n');
                scanned = stop;
                if (quote == nullptr) break;
                quoted = false;
                ++scanned;
                continue;
            }
            const auto* lineEnd = static_cast<const char*>(std::memchr(base + scanned, '\n', rest));
            const std::size_t stop = lineEnd == nullptr ? buffer.size() : static_cast<std::size_t>(lineEnd - base);
            if (const void* quote = std::memchr(base + scanned, '"', stop - scanned); quote != nullptr) {
                scanned = static_cast<std::size_t>(static_cast<const char*>(quote) - base) + 1;
                quoted = true;
                continue;
            }
            scanned = stop;
            if (lineEnd == nullptr) break;
            ++lines;
            if (!take(buffer.substr(start, scanned - start))) break;
            start = scanned + 1;
            line = lines + 1;
            ++scanned;
        }
        if (error != TextLineError::None) break;
        if (end && start < buffer.size()) {
            if (quoted) {
                error = TextLineError::UnclosedQuote;
            } else {
                cut = !Unended(buffer.substr(start)).empty();
            }
            start = buffer.size();
        }
        std::memmove(storage.data(), storage.data() + start, held - start);
        held -= start;
        scanned -= start;
        start = 0;
    }
    // The window stays up through the sort, whose stop button it keeps offering.
    const bool sorting = result == TextRun::Done && error == TextLineError::None && !cut && writer.Written() > 1 &&
                         !fields.empty();
    if (!sorting) progress.End();
    if (result == TextRun::Stopped) return result;
    if (error != TextLineError::None) {
        ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)第%ld行有错: %s,没有转入").c_str(), name.c_str(), line,
                         ErrorText(error, item).c_str());
        return TextRun::Failed;
    }
    if (cut) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s",
                         (FileDamagedText(files::JoinWindowsPath(textFolder, textName)) +
                          FormatText(Gb(": 第%ld行不完整,没有转入").c_str(), line))
                             .c_str());
        return TextRun::Failed;
    }
    if (writer.Written() == 0) {
        ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)文件没有数据,没有转入").c_str(), name.c_str());
        return TextRun::Failed;
    }
    if (!writer.Finish()) {
        if (sorting) progress.End();
        SayWriteFailed(target);
        return TextRun::Failed;
    }
    if (sorting) {
        const SortKey key{fields[0].First, fields[0].Last, kFieldText, true};
        const int sorted = SortRecordFile(writer.WorkName(), writer.WorkFolder(), "", std::span<const SortKey>(&key, 1),
                                          kSortAscending, progress);
        progress.End();
        if (sorted == kSortStopped) return TextRun::Stopped;
        if (sorted != kSortDone) {
            SayWriteFailed(target);
            return TextRun::Failed;
        }
    }
    if (!writer.Commit()) {
        SayWriteFailed(target, files::JoinWindowsPath(dataFolder, target));
        return TextRun::Failed;
    }
    return TextRun::Done;
}

}  // namespace qv
