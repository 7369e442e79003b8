#include "testing/ReadFaultSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include "core/store/RecordFileFormat.h"
#include "core/store/Scramble.h"
#include "platform/files/FileIo.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"
#include "testing/ExpectedSweepFailure.h"
#include "testing/HostFileBytes.h"

namespace qv::test {

namespace {

namespace fs = std::filesystem;
using files::FaultInjector;
using files::FileOp;
using files::FilePlace;

// A written file as it stands: nullopt when it is not there.
using Snapshot = std::vector<std::optional<std::string>>;

std::optional<std::string> ReadHost(const fs::path& path) {
    // A folder the operation writes (one it flushes after its moves) stands as its names.
    std::error_code error;
    if (fs::is_directory(path, error)) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path, error)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string listing = "folder:";
        for (const std::string& name : names) listing += name + "\n";
        return listing;
    }
    return HostFileBytes(path);
}

// A record file made anew gets a key of its own, which scrambles its records: compared with
// its records unscrambled and no key, two files that hold the same are the same.
std::optional<std::string> Unkeyed(std::optional<std::string> file) {
    if (!file || file->size() < static_cast<std::size_t>(kRecordHeaderSize) ||
        file->compare(2, kRecordSignature.size(), kRecordSignature) != 0) {
        return file;
    }
    auto* bytes = reinterpret_cast<std::uint8_t*>(file->data());
    RecordFileHeader header = RecordFileHeader::Decode(bytes);
    if (header.Key == 0 || header.RecordLength == 0 || header.DataOffset < kRecordHeaderSize) return file;
    const RecordScramble scramble(header.Key);
    const std::size_t stride = header.RecordLength + (header.FileType >= 2 ? 1U : 0U);
    const std::size_t mark = header.FileType >= 2 ? 1 : 0;
    for (std::size_t at = static_cast<std::size_t>(header.DataOffset); at + stride <= file->size(); at += stride) {
        scramble.UnscrambleRecords(bytes + at + mark, header.RecordLength, 1);
    }
    header.Key = 0;
    header.Encode(bytes);
    return file;
}

Snapshot Unkeyed(Snapshot files) {
    for (auto& file : files) file = Unkeyed(std::move(file));
    return files;
}

Snapshot TakeRaw(const std::vector<fs::path>& paths) {
    Snapshot files;
    for (const fs::path& path : paths) files.push_back(ReadHost(path));
    return files;
}

Snapshot Take(const std::vector<fs::path>& paths) { return Unkeyed(TakeRaw(paths)); }

std::string Describe(const std::optional<std::string>& file) {
    return file ? std::to_string(file->size()) + " bytes" : std::string("no file");
}

// Where `now` differs from `before`, one line a file.
std::string FilesDiffer(const std::vector<fs::path>& paths, const Snapshot& before, const Snapshot& now) {
    std::string said;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (before[i] == now[i]) continue;
        said += "\n  " + paths[i].string() + ": " + Describe(before[i]) + " became " + Describe(now[i]);
        if (before[i] && now[i]) {
            const auto at = std::mismatch(before[i]->begin(), before[i]->end(), now[i]->begin(), now[i]->end());
            said += ", first differing at byte " + std::to_string(at.first - before[i]->begin());
        }
    }
    return said;
}

std::vector<std::string> GbTexts(std::initializer_list<const char*> utf8) {
    std::vector<std::string> texts;
    for (const char* t : utf8) {
        std::string gb;
        if (!text::TryFromUtf8(t, gb)) ADD_FAILURE() << t << " has no GB2312 form";
        texts.push_back(gb);
    }
    return texts;
}

std::string Readable(const std::string& gb);

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool ContainsCaseBlind(const std::string& text, const std::string& part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char a, char b) { return Fold(a) == Fold(b); }) != text.end();
}

// The file's name as a message would show it (GB2312).
std::string ShownName(const fs::path& file) {
    const std::string utf8 = file.filename().string();
    std::string gb;
    return text::TryFromUtf8(utf8, gb) ? gb : utf8;
}

// A work file ("~XXXXXXX.$$$" of the shared replace, perhaps with the target's extension after;
// "LSDAT.$$$" and the like of an operation's own) is the operation's: its failure is one of
// writing, and a message may name it as the person knows it, by the target, which a failed
// replace leaves as it was or never makes. So is a file in a work folder (a load's copies).
bool IsWorkFile(const fs::path& file) {
    return file.filename().string().find("$$$") != std::string::npos ||
           files::IsWorkFileName(file.parent_path().filename().string());
}

// `file` is the file `made` of ReadFaultSweep::becomes: the same path, a work folder of a fresh
// name where `made` says kAnyWorkFolder.
bool IsMade(const fs::path& made, const fs::path& file) {
    auto m = made.begin();
    auto f = file.begin();
    for (; m != made.end() && f != file.end(); ++m, ++f) {
        if (*m == *f) continue;
        if (m->string() != kAnyWorkFolder || !files::IsWorkFileName(f->string())) return false;
    }
    return m == made.end() && f == file.end();
}

// Two folders of one place: the same path, but that a work folder's fresh name differs from run
// to run.
bool SameFolder(const fs::path& a, const fs::path& b) {
    auto i = a.begin();
    auto j = b.begin();
    for (; i != a.end() && j != b.end(); ++i, ++j) {
        if (*i == *j) continue;
        if (!files::IsWorkFileName(i->string()) || !files::IsWorkFileName(j->string())) return false;
    }
    return i == a.end() && j == b.end();
}

// The names by which a message may name `file` (GB2312): its own, and that of the file it becomes
// (ReadFaultSweep::becomes).
std::vector<std::string> NamesOf(const fs::path& file, const Becomes& becomes) {
    std::vector<std::string> names{ShownName(file)};
    const bool workFolder = files::IsWorkFileName(file.filename().string());
    for (const auto& [made, target] : becomes) {
        // A work folder by what a file made in it becomes.
        if (IsMade(made, file) || (workFolder && IsMade(made.parent_path(), file))) names.push_back(ShownName(target));
    }
    return names;
}

bool NamesOneOf(const std::string& message, const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return ContainsCaseBlind(message, n); });
}

bool SameCaseBlind(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

// `message` names `file` by its own name or by what it becomes (ReadFaultSweep::becomes); a work
// file of the shared replace ("~XXXXXXX.$$$", the target's extension, or its name where it has
// none, perhaps after) also by a
// target beside it that it replaces (of that extension, where it carries one): one the operation
// writes, or one the clean run put a work file in place as. An extension that merely appears in
// a message names no file.
bool NamesFile(const std::string& message, const fs::path& file, const std::vector<fs::path>& written,
               const Becomes& becomes) {
    if (NamesOneOf(message, NamesOf(file, becomes))) return true;
    const std::string own = file.filename().string();
    if (!IsWorkFile(file) || own.empty() || own[0] != '~') return false;
    std::string extension = own.substr(own.find("$$$") + 3);
    if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
    return std::any_of(written.begin(), written.end(), [&](const fs::path& target) {
        std::string its = target.extension().string();
        if (!its.empty()) its.erase(0, 1);
        return SameFolder(target.parent_path(), file.parent_path()) &&
               (extension.empty() || SameCaseBlind(its, extension) ||
                (its.empty() && SameCaseBlind(target.filename().string(), extension))) &&
               NamesOneOf(message, NamesOf(target, becomes));
    });
}

bool HoldsOneOf(const std::string& message, const std::vector<std::string>& words) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return message.find(w) != std::string::npos; });
}

// A file a fault fell on in a run, and whether the call may have been for writing it (its work
// file or a target), whose failure may then be told as a failed write.
struct FailedFile {
    fs::path path;
    bool writeSide = false;
};

std::string NameList(const std::vector<FailedFile>& files) {
    std::string names;
    for (const FailedFile& f : files) names += (names.empty() ? "" : " or ") + f.path.filename().string();
    return names;
}

// What is wrong with the messages of a run that said it failed over `files` (a fault that stayed
// may fall on several): a line each, empty when a message tells the user of one of them.
std::string MessagesWrong(const std::vector<std::string>& messages, const std::vector<FailedFile>& files,
                          const std::vector<fs::path>& writes, const Becomes& becomes) {
    std::string wrong;
    const auto tells = [&](const std::string& m, const FailedFile& f) {
        return NamesFile(m, f.path, writes, becomes) &&
               (HoldsOneOf(m, ReadFailureWords()) || (f.writeSide && HoldsOneOf(m, WriteFailureWords())));
    };
    const bool told = std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
        return std::any_of(files.begin(), files.end(), [&](const FailedFile& f) { return tells(m, f); });
    });
    if (!told) {
        const bool named = std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
            return std::any_of(files.begin(), files.end(),
                               [&](const FailedFile& f) { return NamesFile(m, f.path, writes, becomes); });
        });
        wrong += named ? "\n  no message naming " + NameList(files) + " says it did not read or is damaged"
                       : "\n  no message names " + NameList(files);
    }
    const bool written = std::any_of(files.begin(), files.end(), [](const FailedFile& f) { return f.writeSide; });
    for (const std::string& m : messages) {
        for (const std::string& text : MisleadingTexts()) {
            if (m.find(text) != std::string::npos) wrong += "\n  a message misleads: " + Readable(m);
        }
        if (!written && HoldsOneOf(m, WriteFailureWords()) && !HoldsOneOf(m, ReadFailureWords())) {
            wrong += "\n  a read that failed told as a write: " + Readable(m);
        }
    }
    return wrong;
}

std::set<std::string> WordsOf(const std::vector<std::string>& pages) {
    std::set<std::string> words;
    for (const std::string& page : pages) {
        std::istringstream in(page);
        words.insert(std::istream_iterator<std::string>(in), {});
    }
    return words;
}

// What is wrong with the pages a run printed after a failure it said: a line for each page the
// clean run never printed (a blank one, one of zeros), which can only come from what did not
// read; where pages may differ (ReadFaultSweep::pagesMayDiffer), only for a page with words the
// clean run never printed (`differed` counts the others).
std::string PagesWrong(const std::vector<std::string>& printed, const std::vector<std::string>& clean,
                       bool mayDiffer, int& differed) {
    std::string wrong;
    const std::set<std::string> cleanWords = mayDiffer ? WordsOf(clean) : std::set<std::string>();
    for (std::size_t page = 0; page < printed.size(); ++page) {
        if (std::find(clean.begin(), clean.end(), printed[page]) != clean.end()) continue;
        std::string novel;
        if (mayDiffer) {
            for (const std::string& word : WordsOf({printed[page]})) {
                if (!cleanWords.contains(word)) novel += " " + word;
            }
            if (novel.empty()) {
                ++differed;
                continue;
            }
        }
        wrong += "\n  a print made from what did not read: its page " + std::to_string(page + 1) + " of " +
                 std::to_string(printed.size()) + ", which the clean run never printed" +
                 (novel.empty() ? std::string() : ", with" + novel) + ":\n" + printed[page];
    }
    if (!wrong.empty()) {
        wrong += "\n  the clean run printed " + std::to_string(clean.size()) + " pages:";
        for (const std::string& page : clean) wrong += "\n" + page + "\f";
    }
    return wrong;
}

// GB2312 text as UTF-8 for the failure's reader; bytes that are no GB2312 as they are.
std::string Readable(const std::string& gb) {
    std::string utf8;
    return text::TryToUtf8(gb, utf8) ? utf8 : gb;
}

std::string Render(const SweepOutcome& outcome) {
    std::ostringstream out;
    out << (outcome.failed ? "said it failed" : "said it succeeded") << "; result \"" << Readable(outcome.result)
        << "\"; messages:";
    if (outcome.messages.empty()) out << " none";
    for (const std::string& m : outcome.messages) out << "\n    " << Readable(m);
    return out.str();
}

SweepOutcome RunOnce(const ReadFaultSweep& sweep, const std::string& what) {
    try {
        return sweep.run();
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": the operation threw: " << e.what();
    } catch (...) {
        ADD_FAILURE() << what << ": the operation threw";
    }
    return SweepOutcome{true, {}, "(threw)"};
}

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "could not damage " << path;
}

struct Damage {
    std::string what;
    std::size_t input;
    std::string bytes;
    // Bytes overwritten in place (a signature, a header field): an operation that went on may
    // write a file that still carries them, which is the clean run's file with the same bytes
    // at the same place.
    std::size_t patchedAt = 0;
    std::string patch;
    // Why the damage is a legitimate state of the file (LegitimateValue); empty: it is damage.
    std::string_view legitimate;
    // Why the damaged field is one the operation writes anew (RewrittenField); empty: it is not.
    std::string_view rewritten;
    bool fitted = false;  // ... with a value of its own (RewrittenField::fitted)
};

// The clean run's files as a run over `damage` that went on would leave them.
Snapshot WithDamage(Snapshot files, const std::vector<fs::path>& written, const fs::path& input, const Damage& damage) {
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] != input || !files[i] || damage.patchedAt + damage.patch.size() > files[i]->size()) continue;
        files[i]->replace(damage.patchedAt, damage.patch.size(), damage.patch);
    }
    return files;
}

template <class Int>
std::string LittleEndian(Int value) {
    std::string bytes(sizeof(Int), '\0');
    for (std::size_t b = 0; b < sizeof(Int); ++b) bytes[b] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * b)) & 0xFF);
    return bytes;
}

// A record file's header fields that readers use, each set to 0 and to a value too large for
// the file; a cut at a record boundary (the last record gone) and one inside the field
// descriptors.
void RecordFileDamages(const SweepInput& in, std::size_t input, const std::string& whole, std::vector<Damage>& damages) {
    const std::string name = in.path.filename().string();
    const RecordFileHeader header = RecordFileHeader::Decode(reinterpret_cast<const std::uint8_t*>(whole.data()));
    std::vector<bool> setAtAll(in.legitimate.size(), false);
    const auto patched = [&](const std::string& what, std::size_t at, std::string patch, HeaderField field,
                             std::int64_t value) {
        std::string bytes = whole;
        bytes.replace(at, patch.size(), patch);
        std::string_view legitimate;
        for (std::size_t l = 0; l < in.legitimate.size(); ++l) {
            if (in.legitimate[l].field != field || in.legitimate[l].value != value) continue;
            legitimate = in.legitimate[l].reason;
            setAtAll[l] = true;
        }
        std::string_view rewritten;
        bool fitted = false;
        for (const RewrittenField& r : in.rewritten) {
            if (r.field != field) continue;
            rewritten = r.reason;
            fitted = r.fitted;
        }
        damages.push_back(
            {name + " with " + what, input, std::move(bytes), at, std::move(patch), legitimate, rewritten, fitted});
    };
    const std::int64_t held = in.recordSize == 0 || whole.size() < in.headerSize
                                  ? 0
                                  : static_cast<std::int64_t>((whole.size() - in.headerSize) / in.recordSize);
    using enum HeaderField;
    patched("its record count 0", 13, LittleEndian<std::int32_t>(0), RecordCount, 0);
    patched("its record count " + std::to_string(held + 1) + ", beyond its end", 13,
            LittleEndian(static_cast<std::int32_t>(held + 1)), RecordCount, held + 1);
    patched("its record length 0", 17, LittleEndian<std::uint16_t>(0), RecordLength, 0);
    patched("its record length 65535", 17, LittleEndian<std::uint16_t>(0xFFFF), RecordLength, 0xFFFF);
    patched("its field count 0", 19, LittleEndian<std::int16_t>(0), FieldCount, 0);
    patched("its field count 32767", 19, LittleEndian<std::int16_t>(0x7FFF), FieldCount, 0x7FFF);
    constexpr HeaderField kUserIntegers[] = {UserInteger1, UserInteger2, UserInteger3, UserInteger4, UserInteger5};
    for (int n = 1; n <= 5; ++n) {
        const std::int32_t value = header.UserInts[static_cast<std::size_t>(n - 1)];
        if (value == 0) continue;  // a user integer the file does not use
        const std::size_t at = static_cast<std::size_t>(kRecordHeaderSize - 4 * n);
        const std::int32_t large = value >= 65535 ? static_cast<std::int32_t>(std::min<std::int64_t>(2LL * value + 1, INT32_MAX)) : 65535;
        const HeaderField field = kUserIntegers[n - 1];
        patched("its user integer " + std::to_string(n) + " 0", at, LittleEndian<std::int32_t>(0), field, 0);
        patched("its user integer " + std::to_string(n) + " " + std::to_string(large), at, LittleEndian(large), field,
                large);
    }
    for (std::size_t l = 0; l < in.legitimate.size(); ++l) {
        if (!setAtAll[l]) {
            ADD_FAILURE() << name << ": the value " << in.legitimate[l].value
                          << " declared legitimate is none the sweep sets in that field";
        }
    }
    if (held > 0) {
        const std::size_t boundary = in.headerSize + static_cast<std::size_t>(held - 1) * in.recordSize;
        damages.push_back({name + " cut to " + std::to_string(boundary) + " of " + std::to_string(whole.size()) +
                               " bytes, at a record boundary",
                           input, whole.substr(0, boundary)});
    }
    if (header.FieldCount > 0 && in.headerSize > static_cast<std::size_t>(kRecordHeaderSize)) {
        const std::size_t inside = kRecordHeaderSize + kFieldDescriptorSize / 2;
        damages.push_back({name + " cut to " + std::to_string(inside) + " bytes, inside its field descriptors", input,
                           whole.substr(0, inside)});
    }
}

std::vector<Damage> Damages(const std::vector<SweepInput>& inputs) {
    std::vector<Damage> damages;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const SweepInput& in = inputs[i];
        const std::optional<std::string> whole = ReadHost(in.path);
        if (!whole) {
            ADD_FAILURE() << "input " << in.path << " is not there after the reset";
            continue;
        }
        const std::string name = in.path.filename().string();
        std::vector<std::size_t> cuts;
        const std::size_t records = in.recordSize == 0 || whole->size() < in.headerSize
                                        ? 0
                                        : (whole->size() - in.headerSize) / in.recordSize;
        if (records == 0) {
            cuts.push_back(whole->size() / 2);
        } else {
            cuts.push_back(in.headerSize + in.recordSize / 2);
            if (records > 1) cuts.push_back(in.headerSize + (records - 1) * in.recordSize + in.recordSize / 2);
        }
        for (std::size_t cut : cuts) {
            damages.push_back({name + " cut to " + std::to_string(cut) + " of " + std::to_string(whole->size()) + " bytes",
                               i, whole->substr(0, cut)});
        }
        if (in.signatureLength > 0) {
            if (in.signatureOffset + in.signatureLength > whole->size()) {
                ADD_FAILURE() << name << "'s signature lies beyond its end";
                continue;
            }
            std::string bytes = *whole;
            for (std::size_t b = 0; b < in.signatureLength; ++b) bytes[in.signatureOffset + b] ^= '\xff';
            std::string patch = bytes.substr(in.signatureOffset, in.signatureLength);
            damages.push_back({name + " with its signature overwritten", i, std::move(bytes), in.signatureOffset,
                               std::move(patch)});
        }
        if (in.recordFile && whole->size() >= static_cast<std::size_t>(kRecordHeaderSize)) {
            RecordFileDamages(in, i, *whole, damages);
        }
    }
    return damages;
}

// The kinds of call that fail in turn, and how a run names them.
struct Kind {
    FileOp op;
    const char* name;
    int SweepSummary::*count;
};
constexpr Kind kKinds[] = {
    {FileOp::Read, "read", &SweepSummary::cleanReads},
    {FileOp::Open, "open", &SweepSummary::cleanOpens},
    {FileOp::List, "listing", &SweepSummary::cleanLists},
    {FileOp::Info, "file information", &SweepSummary::cleanInfos},
};

// A faulty run: what it gave, the files the fault fell on, how often it went back to the place of
// a fault that fell once, and the calls of the failing kind it made.
struct Faulty {
    SweepOutcome outcome;
    std::vector<FailedFile> files;
    int again = 0;
    int calls = 0;
};

struct Sweeper {
    const ReadFaultSweep& sweep;
    SweepOutcome clean;
    Snapshot cleanFiles;
    Snapshot cleanRaw;  // as on disk, keys and all
    SweepSummary summary;
    // The written files and the targets the clean run put work files in place as (a print's file,
    // whose bytes differ from run to run and so are not held): a message may name a work file by
    // one of them, and a failed look-up of one may be told as a failed write.
    std::vector<fs::path> targets;
    int pagesDiffered = 0;  // pages printed after a said failure that pagesMayDiffer let pass

    // Checks a faulty run. `files` are the files that did not read whole (none: nothing did);
    // `asClean` the files a run that went on must leave, but for a damaged input `damaged` that
    // the run left as it was (or as the clean run leaves it).
    void Judge(const std::string& what, const std::vector<FailedFile>& files, const Snapshot& before,
               const SweepOutcome& outcome, Snapshot asClean, const fs::path& damaged = {}) {
        ++summary.runs;
        Snapshot after = Take(sweep.written);
        // A work file a fault fell on may not have gone: its removal looks it up too. It holds no
        // data, and the next start removes it.
        for (std::size_t i = 0; i < sweep.written.size(); ++i) {
            const bool failedOn = std::any_of(files.begin(), files.end(),
                                              [&](const FailedFile& f) { return f.path == sweep.written[i]; });
            if (failedOn && IsWorkFile(sweep.written[i])) after[i] = outcome.failed ? before[i] : asClean[i];
        }
        if (outcome.failed) {
            ++summary.saidFailed;
            if (files.empty()) {
                ADD_FAILURE() << what << ": said it failed though nothing failed\n  " << Render(outcome);
                return;
            }
            std::string wrong = MessagesWrong(outcome.messages, files, targets, sweep.becomes);
            wrong += PagesWrong(outcome.printed, clean.printed, !sweep.pagesMayDiffer.empty(), pagesDiffered);
            // A damaged input the run, having said the damage, wrote anew whole as the clean run
            // writes it (a list rebuilt from elsewhere) holds none of the damage.
            for (std::size_t i = 0; i < sweep.written.size(); ++i) {
                if (!damaged.empty() && sweep.written[i] == damaged && after[i] == cleanFiles[i]) asClean[i] = after[i];
            }
            // What it wrote must be undone, unless the failure it said came after its writes were
            // whole: then every file is as the clean run left it (all changed or none).
            const std::string changed = FilesDiffer(sweep.written, before, after);
            if (!changed.empty() && !FilesDiffer(sweep.written, asClean, after).empty()) {
                wrong += "\n  files written though it failed:" + changed;
            }
            if (!wrong.empty()) ADD_FAILURE() << what << ": said it failed, but" << wrong << "\n  " << Render(outcome);
            return;
        }
        for (std::size_t i = 0; i < sweep.written.size(); ++i) {
            if (!damaged.empty() && sweep.written[i] == damaged && (after[i] == before[i] || after[i] == cleanFiles[i])) {
                asClean[i] = after[i];
            }
        }
        std::string wrong;
        if (!(outcome == clean)) wrong += "\n  its outcome: " + Render(outcome) + "\n  the clean run's: " + Render(clean);
        const std::string changed = FilesDiffer(sweep.written, asClean, after);
        if (!changed.empty()) wrong += "\n  its files differ from the clean run's:" + changed;
        if (!wrong.empty()) ADD_FAILURE() << what << ": went on as if nothing failed, but" << wrong;
    }

    // Checks a run over a header value declared a legitimate state: whatever it says or shows,
    // no message misleads, and each file is as before the run or as a run that went on leaves it.
    void JudgeLegitimate(const std::string& what, const Snapshot& before, const SweepOutcome& outcome,
                         const Snapshot& asClean) {
        ++summary.runs;
        if (outcome.failed) ++summary.saidFailed;
        const Snapshot after = Take(sweep.written);
        std::string wrong;
        for (const std::string& m : outcome.messages) {
            if (HoldsOneOf(m, MisleadingTexts())) wrong += "\n  a message misleads: " + Readable(m);
        }
        for (std::size_t i = 0; i < sweep.written.size(); ++i) {
            if (after[i] != before[i] && after[i] != asClean[i]) {
                wrong += "\n  " + sweep.written[i].string() + ": " + Describe(before[i]) + " became " + Describe(after[i]);
            }
        }
        if (!wrong.empty()) ADD_FAILURE() << what << ":" << wrong << "\n  " << Render(outcome);
    }
};

}  // namespace

const std::vector<std::string>& ReadFailureWords() {
    static const std::vector<std::string> words =
        GbTexts({"读文件错", "读错", "读写错误", "读盘失败", "不能读", "读不出", "没有读", "打不开", "不能打开", "损坏"});
    return words;
}

const std::vector<std::string>& MisleadingTexts() {
    static const std::vector<std::string> texts = GbTexts({"报表参数不全", "没有上期数据", "公式有错", "数据库与参数不对应",
                                                           "数椐库与参数不对应", "请删除", "没有横表头",
                                                           "请先设置代码打印格式"});
    return texts;
}

const std::vector<std::string>& WriteFailureWords() {
    static const std::vector<std::string> words = GbTexts({"写文件错", "写盘失败", "写入失败", "不能写", "硬盘错误", "硬盘没有空间"});
    return words;
}

std::vector<std::string> MessageTexts(const std::vector<ShownMessage>& shown, std::size_t first) {
    std::vector<std::string> texts;
    for (std::size_t i = first; i < shown.size(); ++i) texts.push_back(shown[i].text);
    return texts;
}

SweepInput RecordFileInput(const fs::path& path) {
    SweepInput input{path, 0, 0, 2, kRecordSignature.size(), true};
    const std::optional<std::string> bytes = ReadHost(path);
    if (!bytes || bytes->size() < static_cast<std::size_t>(kRecordHeaderSize)) {
        ADD_FAILURE() << path << " is no record file";
        return input;
    }
    const RecordFileHeader header = RecordFileHeader::Decode(reinterpret_cast<const std::uint8_t*>(bytes->data()));
    input.headerSize = static_cast<std::size_t>(std::max(header.DataOffset, kRecordHeaderSize));
    input.recordSize = header.RecordLength + (header.FileType >= 2 ? 1U : 0U);  // a mark byte before each
    return input;
}

namespace {

// The file at `path` as an input: a record file by its format, any other cut in the middle.
SweepInput InputOf(const fs::path& path) {
    const std::optional<std::string> bytes = ReadHost(path);
    const bool record = bytes && bytes->size() >= static_cast<std::size_t>(kRecordHeaderSize) &&
                        bytes->compare(2, kRecordSignature.size(), kRecordSignature) == 0;
    return record ? RecordFileInput(path) : SweepInput{path};
}

}  // namespace

std::vector<SweepInput> InputsIn(const fs::path& folder) {
    std::vector<fs::path> paths;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (entry.is_regular_file()) paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<SweepInput> inputs;
    for (const fs::path& path : paths) inputs.push_back(InputOf(path));
    return inputs;
}

FolderImage::FolderImage(fs::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_, ec)) {
        if (entry.is_directory()) folders_.push_back(fs::relative(entry.path(), folder_));
        if (!entry.is_regular_file()) continue;
        std::optional<std::string> bytes = ReadHost(entry.path());
        if (!bytes) ADD_FAILURE() << "cannot read " << entry.path();
        files_.emplace_back(fs::relative(entry.path(), folder_), bytes.value_or(""));
    }
    if (ec) ADD_FAILURE() << "cannot list " << folder_ << ": " << ec.message();
    // In path order, for Restore to look them up.
    std::sort(folders_.begin(), folders_.end());
    std::sort(files_.begin(), files_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

namespace {

// The file at `path` holds `bytes` and may be written over.
bool Holds(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::is_regular_file(status) || (status.permissions() & fs::perms::owner_write) == fs::perms::none ||
        fs::file_size(path, ec) != bytes.size() || ec) {
        return false;
    }
    return ReadHost(path) == bytes;
}

}  // namespace

// Only what a run changed is put back: a run changes a file or two, and rewriting every file of
// the fixture before each of a sweep's runs cost it more than many of the runs.
void FolderImage::Restore() const {
    std::error_code ec;
    std::vector<fs::path> extra;  // made since, or of another kind now
    fs::recursive_directory_iterator it(folder_, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(folder_);
        std::error_code kindError;
        const bool folder = it->is_directory(kindError);
        const bool kept = folder ? std::binary_search(folders_.begin(), folders_.end(), relative)
                                 : std::binary_search(files_.begin(), files_.end(), std::pair(relative, std::string()),
                                                      [](const auto& a, const auto& b) { return a.first < b.first; });
        if (kept) continue;
        extra.push_back(it->path());
        if (folder) it.disable_recursion_pending();
    }
    if (ec) {
        // Not listed whole: everything anew.
        extra = {folder_};
        ec.clear();
    }
    for (const fs::path& path : extra) fs::remove_all(path, ec);
    fs::create_directories(folder_, ec);
    for (const fs::path& relative : folders_) fs::create_directories(folder_ / relative, ec);
    for (const auto& [relative, bytes] : files_) {
        if (!Holds(folder_ / relative, bytes)) Write(folder_ / relative, bytes);
    }
}

namespace {

// `path` lies under one of `folders`.
bool Under(const fs::path& path, const std::vector<fs::path>& folders) {
    const fs::path normal = path.lexically_normal();
    return std::any_of(folders.begin(), folders.end(), [&](const fs::path& folder) {
        const fs::path relative = normal.lexically_relative(folder.lexically_normal());
        return !relative.empty() && *relative.begin() != ".." && relative != ".";
    });
}

// The record-file input of the sweep at `path` that a declaration with `why` is of; nullptr, the
// test failed, when there is none or no reason was given. A file below the folders whose opened
// files are inputs (`openedUnder`) is made one that the sweep keeps only when the clean run opens
// it, so that the declaration holds then.
SweepInput* DeclaredInput(ReadFaultSweep& sweep, const fs::path& path, std::string_view why, const char* what) {
    if (why.empty()) ADD_FAILURE() << path << ": a " << what << " declared without why";
    const auto declared = [&](SweepInput& input) {
        if (!input.recordFile) ADD_FAILURE() << path << " is no record file: its header is not damaged";
        return &input;
    };
    for (SweepInput& input : sweep.inputs) {
        if (input.path == path) return declared(input);
    }
    std::error_code ec;
    if (Under(path, sweep.openedUnder) && fs::is_regular_file(path, ec)) {
        sweep.inputs.push_back(InputOf(path));
        sweep.inputs.back().ifOpened = true;
        return declared(sweep.inputs.back());
    }
    ADD_FAILURE() << path << " is no input of the sweep";
    return nullptr;
}

}  // namespace

void DeclareLegitimate(ReadFaultSweep& sweep, const fs::path& path, LegitimateValue value) {
    if (SweepInput* input = DeclaredInput(sweep, path, value.reason, "legitimate value")) input->legitimate.push_back(value);
}

void DeclareRewritten(ReadFaultSweep& sweep, const fs::path& path, RewrittenField field) {
    if (SweepInput* input = DeclaredInput(sweep, path, field.reason, "rewritten field")) input->rewritten.push_back(field);
}

void SweepFolders(ReadFaultSweep& sweep, const std::vector<fs::path>& folders) {
    auto images = std::make_shared<std::vector<FolderImage>>();
    for (const fs::path& folder : folders) {
        images->emplace_back(folder);
        for (SweepInput& input : InputsIn(folder)) sweep.inputs.push_back(std::move(input));
    }
    sweep.openedUnder = folders;
    sweep.reset = [images] {
        for (const FolderImage& image : *images) image.Restore();
    };
}

namespace {

bool Listed(const std::vector<fs::path>& paths, const fs::path& path) {
    return std::any_of(paths.begin(), paths.end(),
                       [&](const fs::path& p) { return p.lexically_normal() == path.lexically_normal(); });
}

// The files the clean run opened under the sweep's `openedUnder` that it does not hold yet.
std::vector<fs::path> OpenedFiles(const ReadFaultSweep& sweep, const std::vector<fs::path>& opened) {
    std::vector<fs::path> files;
    for (const fs::path& path : opened) {
        std::error_code ec;
        if (fs::is_directory(path, ec) || !Under(path, sweep.openedUnder) || Listed(sweep.written, path)) continue;
        if (!Listed(files, path)) files.push_back(path);
    }
    return files;
}

SweepSummary Sweep(const ReadFaultSweep& given) {
    ReadFaultSweep sweep = given;  // widened by the files the clean run opens
    for (const auto& [made, target] : given.becomes) {
        if (!Listed(sweep.written, made)) sweep.written.push_back(made);
    }
    const std::vector<fs::path> writes = given.written;
    Sweeper s{sweep, {}, {}, {}, {}, {}};
    sweep.reset();
    FaultInjector::Clear();
    if (!sweep.openedUnder.empty()) FaultInjector::RecordOpens();
    FaultInjector::RecordPlaces();
    s.clean = RunOnce(sweep, "the clean run");
    std::vector<std::vector<FilePlace>> cleanPlaces;
    for (const Kind& kind : kKinds) {
        s.summary.*kind.count = FaultInjector::Count(kind.op);
        cleanPlaces.push_back(FaultInjector::Places(kind.op));
    }
    std::vector<fs::path> replaced;
    const auto moves = FaultInjector::Moved();
    for (const auto& move : moves) {
        const fs::path& from = move.first;
        fs::path to = move.second;
        if (IsWorkFile(from) && !Listed(replaced, to)) replaced.push_back(to);
        // A file the clean run put in place from a work folder (renamed there first, perhaps) is
        // made there on the way.
        for (std::size_t step = 0; step < moves.size() && IsWorkFile(to); ++step) {
            const auto next = std::find_if(moves.begin(), moves.end(), [&](const auto& m) { return m.first == to; });
            if (next == moves.end()) break;
            to = next->second;
        }
        const fs::path folder = from.parent_path();
        if (!files::IsWorkFileName(folder.filename().string()) || IsWorkFile(to)) continue;
        const fs::path made = folder.parent_path() / std::string(kAnyWorkFolder) / from.filename();
        const bool known = std::any_of(sweep.becomes.begin(), sweep.becomes.end(),
                                       [&](const auto& b) { return b.first == made && b.second == to; });
        if (!known) sweep.becomes.emplace_back(made, to);
    }
    const std::vector<fs::path> opened = OpenedFiles(sweep, FaultInjector::Opened());
    std::erase_if(sweep.inputs,
                  [&](const SweepInput& in) { return in.ifOpened && !Listed(FaultInjector::Opened(), in.path); });
    FaultInjector::Clear();
    sweep.written.insert(sweep.written.end(), opened.begin(), opened.end());
    s.targets = sweep.written;
    for (const fs::path& to : replaced) {
        if (!Listed(s.targets, to)) s.targets.push_back(to);
    }
    s.cleanRaw = TakeRaw(sweep.written);
    s.cleanFiles = Unkeyed(s.cleanRaw);
    if (s.clean.failed) {
        ADD_FAILURE() << "the clean run failed: " << Render(s.clean);
        return s.summary;
    }
    if (s.summary.cleanReads == 0) {
        ADD_FAILURE() << "the clean run read nothing through the file layer";
        return s.summary;
    }

    // Each call failing once, then, where that run went on as the clean run, the same call's
    // fault staying as a failing disk's does. A run that said the single failure says a staying
    // one too: it meets the same failure first, at the same point, and what it does after saying
    // it (closing, cleaning up) writes no data from what failed; the staying runs are only made
    // where a retry, a second reader or a fallback went on over the single failure, for it is
    // there that a second failure can be hidden. Of the two, the place failing every time is made
    // only where the run went back to that place after the fault (a retry); every call of the
    // kind failing from the nth on only where calls of that kind came after it.
    std::vector<std::pair<FileOp, FilePlace>> placesFailed;
    // A look-up that resolves a path fails the call that resolved it: where that call, on the same
    // path, is the very next of the clean run and is itself failed in turn, the run failing the
    // look-up is that run again, and is not made.
    std::map<int, const FilePlace*> bySequence;  // the clean run's calls of the swept kinds
    for (const std::vector<FilePlace>& places : cleanPlaces) {
        for (const FilePlace& place : places) bySequence.emplace(place.sequence, &place);
    }
    const auto coveredByNext = [&](const FilePlace& place) {
        if (!place.resolving) return false;
        const auto next = bySequence.find(place.sequence + 1);
        return next != bySequence.end() && !next->second->resolving && next->second->offset < 0 &&
               next->second->file == place.file;
    };
    for (const Kind& kind : kKinds) {
        const int count = s.summary.*kind.count;
        const std::vector<FilePlace>& places = cleanPlaces[static_cast<std::size_t>(&kind - kKinds)];
        for (int nth = 1; nth <= count; ++nth) {
            if (static_cast<std::size_t>(nth) <= places.size() && coveredByNext(places[static_cast<std::size_t>(nth) - 1])) {
                continue;
            }
            const std::string what =
                std::string(kind.name) + " #" + std::to_string(nth) + " of " + std::to_string(count) + " failing";
            const auto faulty = [&](const std::string& how, const std::function<void()>& arm) {
                sweep.reset();
                const Snapshot before = Take(sweep.written);
                FaultInjector::Clear();
                arm();
                Faulty run;
                run.outcome = RunOnce(sweep, how);
                run.again = FaultInjector::CallsAgainAtFault();
                run.calls = FaultInjector::Count(kind.op);
                for (const fs::path& failed : FaultInjector::FailedFiles()) {
                    const bool made = std::any_of(sweep.becomes.begin(), sweep.becomes.end(),
                                                  [&](const auto& b) { return IsMade(b.first, failed); });
                    // An open, listing or look-up of a file the operation writes, or of its
                    // folder, may be its write's (a look-up resolving the target's path).
                    const auto holds = [&](const std::vector<fs::path>& targets) {
                        return std::any_of(targets.begin(), targets.end(), [&](const fs::path& t) {
                            return IsMade(t, failed) || IsMade(t.parent_path(), failed);
                        });
                    };
                    // A .trashinfo is the note a delete makes of its entry in the desktop's trash.
                    const bool trashNote = kind.op == FileOp::Open && failed.extension() == ".trashinfo";
                    const bool writeSide = IsWorkFile(failed) || made || trashNote ||
                                           (kind.op != FileOp::Read && (holds(writes) || holds(replaced)));
                    run.files.push_back({failed, writeSide});
                }
                FaultInjector::Clear();
                const std::string named = run.files.empty() ? how : how + " (of " + NameList(run.files) + ")";
                s.Judge(named, run.files, before, run.outcome, s.cleanFiles);
                return run;
            };
            const Faulty once = faulty(what, [&] { FaultInjector::FailNth(kind.op, nth); });
            if (once.outcome.failed) continue;
            if (once.again > 0 && static_cast<std::size_t>(nth) <= places.size()) {
                // A place on a work copy stands for the same place on the copy each run makes of
                // that file under a fresh name (FaultInjector::FailAt).
                const FilePlace& place = places[static_cast<std::size_t>(nth) - 1];
                const auto keyOf = [](const FilePlace& p) { return p.copiedFrom.empty() ? p.file : p.copiedFrom; };
                const bool done = std::any_of(placesFailed.begin(), placesFailed.end(), [&](const auto& p) {
                    return p.first == kind.op && keyOf(p.second) == keyOf(place) && p.second.offset == place.offset;
                });
                if (!done && !place.file.empty()) {
                    placesFailed.emplace_back(kind.op, place);
                    ++s.summary.persistentRuns;
                    (void)faulty(what + " at its place every time", [&] { FaultInjector::FailAt(kind.op, place); });
                }
            }
            if (once.calls > nth) {
                ++s.summary.persistentRuns;
                (void)faulty(what + " and every later one", [&] { FaultInjector::FailNth(kind.op, nth, true); });
            }
        }
    }

    sweep.reset();
    for (const fs::path& path : opened) {
        std::error_code ec;
        const bool input = std::any_of(given.inputs.begin(), given.inputs.end(), [&](const SweepInput& in) {
            return in.path.lexically_normal() == path.lexically_normal();
        });
        if (!input && fs::is_regular_file(path, ec)) sweep.inputs.push_back(InputOf(path));
    }
    for (const Damage& damage : Damages(sweep.inputs)) {
        sweep.reset();
        const fs::path& path = sweep.inputs[damage.input].path;
        // The damage keeps the file's time, so a list that shows it shows what the clean run's did.
        std::error_code ec;
        const fs::file_time_type when = fs::last_write_time(path, ec);
        Write(path, damage.bytes);
        if (!ec) fs::last_write_time(path, when, ec);
        const Snapshot before = Take(sweep.written);
        FaultInjector::Clear();
        const SweepOutcome outcome = RunOnce(sweep, damage.what);
        FaultInjector::Clear();
        const Snapshot asClean = Unkeyed(WithDamage(s.cleanRaw, sweep.written, path, damage));
        if (!damage.rewritten.empty()) {
            // The operation's own write replaces the damage: its files as the clean run left them,
            // but for a fitted field the value it chose there, which must not be the damage.
            Snapshot asStored = s.cleanFiles;
            std::string kept;
            if (damage.fitted) {
                const Snapshot now = Take(sweep.written);
                for (std::size_t i = 0; i < sweep.written.size(); ++i) {
                    const std::size_t at = damage.patchedAt, n = damage.patch.size();
                    if (sweep.written[i] != path || !asStored[i] || !now[i] || asStored[i]->size() != now[i]->size() ||
                        at + n > now[i]->size()) {
                        continue;
                    }
                    if (now[i]->compare(at, n, damage.patch) == 0) kept = " (the damage kept)";
                    asStored[i]->replace(at, n, *now[i], at, n);
                }
            }
            s.JudgeLegitimate(damage.what + " (rewritten: " + std::string(damage.rewritten) + ")" + kept, before,
                              outcome, kept.empty() ? asStored : s.cleanFiles);
        } else if (damage.legitimate.empty()) {
            s.Judge(damage.what, {{path}}, before, outcome, asClean, path);
        } else {
            s.JudgeLegitimate(damage.what + " (legitimate: " + std::string(damage.legitimate) + ")", before, outcome,
                              asClean);
        }
    }
    if (!given.pagesMayDiffer.empty() && s.pagesDiffered == 0) {
        ADD_FAILURE() << "pages declared to differ after a said failure (" << given.pagesMayDiffer
                      << "), but every run printed the clean run's pages or none: the declaration goes";
    }
    // The fixture as it was before the sweep, not with the last damage in it: a test that goes on
    // (a second sweep over the same folders) starts from whole files.
    sweep.reset();
    return s.summary;
}

}  // namespace

SweepSummary RunReadFaultSweep(const ReadFaultSweep& sweep) {
    if (sweep.stillFinds.empty()) return Sweep(sweep);
    SweepSummary summary;
    ExpectSweepStillFinds(sweep.stillFinds, [&] { summary = Sweep(sweep); });
    return summary;
}

}  // namespace qv::test
