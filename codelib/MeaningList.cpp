/*
 * Moves code and meaning records between an in-memory list and small files, and checks the list's
 * codes. Both readers gather their items apart and touch the list only after the input has been
 * read without a fault, so a failed read leaves it as it was. They share one helper that cuts
 * texts to the record's widths and another that holds the list to its limit. The two writers build
 * the whole output in memory and hand it over in one call.
 */
#include "codelib/MeaningList.h"

#include <algorithm>

#include "core/clipfiles/ParaClipFile.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_fopen.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr std::size_t kMaxCode = CodeMeaningRecord::kCodeWidth - 1;
constexpr std::size_t kMaxMeaning = CodeMeaningRecord::kMeaningWidth - 1;
constexpr int kGridLine = 200;

// A `codeWidth` above the record's own limit is lowered to it, so a large digit count cannot yield
// a code too long for the field.
CodeMeaningRecord Meaning(std::string_view code, std::string_view meaning, std::size_t codeWidth) {
    return {text::CutAt(code, std::min(codeWidth, kMaxCode)), text::CutAt(meaning, kMaxMeaning)};
}

// Puts `items` at `row` (from 1, at most one past the end), as many as the list has room for.
int InsertAt(std::vector<CodeMeaningRecord>& list, int row, std::vector<CodeMeaningRecord> items) {
    // The inner minimum keeps the unsigned subtraction from wrapping when the list is already over
    // the limit; room is then 0.
    const std::size_t room = static_cast<std::size_t>(kMaxCodeMeanings) - std::min(list.size(), std::size_t{kMaxCodeMeanings});
    if (items.size() > room) items.resize(room);
    // With 5 records, row 3 gives 2, before the third record; row 9 gives 5, an append; row 0 or
    // less goes to the front.
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(row, 1) - 1), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), items.begin(), items.end());
    return static_cast<int>(items.size());
}

}  // namespace

// Works on the list itself: a wrong length stops the loop with the blanks already gone from the
// codes up to that row and the order unchanged. Sorting waits until every length is right.
MeaningFault CheckMeanings(std::vector<CodeMeaningRecord>& list, int digits) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        NormaliseBlanks(list[i].Code, kBlanksRemoveAll);
        if (static_cast<int>(list[i].Code.size()) != digits) {
            const int row = static_cast<int>(i + 1);
            return {row, FormatText(Gb("第(%d)行位数错").c_str(), row)};
        }
    }
    // The index counts from 0, so used as a row from 1 it names the record before: when the third
    // and fourth sorted records are equal, it is 3 and the caller is told row 3.
    const int second = CodeMeaningFile::SortByCode(list);
    if (second >= 0) {
        return {second, FormatText(Gb("有重码,请剔除--%s").c_str(), list[static_cast<std::size_t>(second)].Code.c_str())};
    }
    return {};
}

int TakeGridCommandFile(std::string_view winPath, std::vector<CodeMeaningRecord>& list, int row, bool& replaced) {
    replaced = false;
    r_fopen file;
    if (!file.Open(winPath, "", "rb")) return 0;
    char line[kGridLine + 1];
    // False means the end of the file or a failed read alike, which is why `unread` has to be
    // asked after a false.
    auto next = [&](std::string& out) {
        if (file.ReadLine(line, sizeof line) < 0) return false;
        out = line;
        return true;
    };
    // A file that did not read takes nothing, said with its name.
    auto unread = [&] {
        if (!file.ReadFailed()) return false;
        ShowFileReadFault(winPath);
        return true;
    };
    std::string count, mode, kind;
    if (!next(count) || !next(mode) || !next(kind)) {
        (void)unread();  // said when a read failed; a short file takes nothing either way
        return 0;
    }
    // A negative or unreadable count becomes 0. In replace mode that still empties the list, with
    // 0 returned and `replaced` true.
    const long n = std::clamp(std::strtol(count.c_str(), nullptr, 10), 0L, static_cast<long>(kMaxCodeMeanings));
    const bool insert = text::Trim(mode) == "Insert";
    const bool pairs = text::Trim(kind) == "All";
    std::vector<CodeMeaningRecord> items;
    std::string item;
    // A file with fewer lines than its count says gives the items it has.
    for (long i = 0; i < n && next(item); ++i) {
        // Only the first comma divides: "01,a,b" gives code "01" and meaning "a,b".
        const std::size_t comma = pairs ? item.find(',') : std::string::npos;
        items.push_back(comma == std::string::npos ? Meaning("", item, kMaxCode)
                                                   : Meaning(item.substr(0, comma), item.substr(comma + 1), kMaxCode));
    }
    // Must stay ahead of the changes below, or a half-read file would replace a good list.
    if (unread()) return 0;
    if (insert) return InsertAt(list, row, std::move(items));
    replaced = true;
    list.clear();
    return InsertAt(list, 1, std::move(items));
}

int PasteMeaningClip(std::string_view winPath, std::vector<CodeMeaningRecord>& list, int row, int digits) {
    ParaClipReader reader;
    const bool opened = reader.Open(std::string(winPath));
    // Asked before `opened`, so that a read fault is reported, while a file that merely did not
    // open returns 0 in silence.
    if (reader.Unread()) {
        ShowFileReadFault(winPath);
        return 0;
    }
    if (!opened) return 0;
    // A negative digit count would turn into a huge width in the cast; held at 0 it cuts every
    // code to nothing.
    const std::size_t codeWidth = static_cast<std::size_t>(std::max(digits, 0));
    std::vector<CodeMeaningRecord> items;
    std::string text;
    while (reader.Next(text) && static_cast<int>(items.size()) < kMaxCodeMeanings) {
        const std::vector<std::string> fields = SplitParaClipFields(text);
        if (reader.Kind() == kMeaningClipKind) {
            // The meaning keeps its commas: a meaning copied here comes back whole.
            const std::string code = fields.empty() ? std::string() : fields[0];
            // The meaning is taken from the raw text, not from the split fields: for "01|a,b" the
            // code has 2 characters, so the meaning starts at 3. With no second field the position
            // is the end and the meaning is empty.
            const std::size_t bar = fields.size() > 1 ? code.size() + 1 : text.size();
            items.push_back(Meaning(code, bar < text.size() ? std::string_view(text).substr(bar) : "", codeWidth));
        } else {
            const std::int32_t column = reader.Column();
            // Only a field followed by a "|" counts.
            const bool present = column >= 1 && static_cast<std::size_t>(column) < fields.size();
            // With three fields, columns 1 and 2 can be taken; column 3 or 0 still adds a record,
            // with an empty meaning.
            items.push_back(Meaning("", present ? fields[static_cast<std::size_t>(column - 1)] : "", codeWidth));
        }
    }
    if (reader.Unread()) {
        ShowFileReadFault(winPath);
        return 0;
    }
    return InsertAt(list, row, std::move(items));
}

bool CopyMeaningClip(std::string_view winPath, const std::vector<CodeMeaningRecord>& list, int first, int last) {
    std::vector<std::string> rows;
    // Both ends are held to the list, so a range outside it writes a clip without rows.
    last = std::min(last, static_cast<int>(list.size()));
    for (int r = std::max(first, 1); r <= last; ++r) {
        const CodeMeaningRecord& record = list[static_cast<std::size_t>(r - 1)];
        rows.push_back(record.Code + "|" + record.Meaning);
    }
    return files::WriteFileReplacing(winPath, EncodeParaClip(kMeaningClipKind, 2, rows));
}

bool WriteMeaningText(std::string_view winPath, const std::vector<CodeMeaningRecord>& list) {
    std::string bytes;
    for (const CodeMeaningRecord& record : list) {
        // A copy, because the blanks are removed for the export only.
        std::string meaning = record.Meaning;
        NormaliseBlanks(meaning, kBlanksRemoveAll);
        bytes += record.Code + "  " + meaning + "\r\n";
    }
    return files::WriteFileReplacing(winPath, bytes);
}

}  // namespace qv
