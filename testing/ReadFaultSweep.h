#pragma once
// An operation a user starts that reads files, run once clean, then with each read, each open,
// each folder listing and each look-up of a file's information of the clean run failing in turn
// (the look-ups and listings that resolve a path among them); where a run went on as the clean
// run over such a failure, again with the fault staying, as a failing disk's does: the same place
// failing on every call (a read of that file covering that offset, a call on that path; on a work
// copy, the same place of the copy each run makes of that file) where
// the run went back to it, and every call of that kind failing from then on where more came;
// then with each input file damaged (cut inside a record, its signature overwritten; a record
// file also cut at a record boundary and inside its field descriptors, and each header field a
// reader uses set to 0 and to a value too large). After each faulty run either the operation
// said it failed, a message shown names a file that did not read (its own name, case-blind, or a
// work file's by the file it becomes or replaces) and says that it did not read or is damaged
// (ReadFailureWords), no message shown is one that
// misleads about such a file (MisleadingTexts), and every file it may write is byte for byte as
// before the run (or each as the clean run leaves it: all written or none, a damaged input said
// and written anew whole as the clean run writes it among them); or its outcome and its files
// equal the clean run's. Anything else fails the test, naming the run and what differed.
//
//   test::ReadFaultSweep sweep;
//   sweep.reset = [&] { WriteFixture(); };            // fresh files, as before the first run
//   sweep.run = [&] {
//       messages.Clear();
//       const bool ok = RunTheOperation();
//       return test::SweepOutcome{!ok, test::MessageTexts(messages.Shown()), RenderResult()};
//   };
//   sweep.written = {machine.Host("C:\\...\\RESULT.DAT")};
//   sweep.inputs = {{machine.Host("C:\\...\\DATA.DAT"), 64, 32, 0, 4}};
//   test::RunReadFaultSweep(sweep);
//
// The fixture's clean answer must differ from what a skipped read gives (a rule every unit
// breaks, values that are not zero), or a read taken for data passes unseen.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/MessageScript.h"

namespace qv::test {

// What one run of the operation gave.
struct SweepOutcome {
    bool failed = false;                // the operation said it failed (its own result, not a guess)
    std::vector<std::string> messages;  // every message it showed, in order (GB2312)
    std::string result;                 // a rendering of its result that equal results share
    // The text of each page it printed, for an operation that prints: after a failure it said,
    // every page must be one the clean run printed (a page of what did read), or none printed
    // (but ReadFaultSweep::pagesMayDiffer).
    std::vector<std::string> printed;
    bool operator==(const SweepOutcome&) const = default;
};

// A field of a record file's header that the sweep damages.
enum class HeaderField { RecordCount, RecordLength, FieldCount, UserInteger1, UserInteger2, UserInteger3, UserInteger4, UserInteger5 };

// A value the sweep sets in a header field that is a state the file is legitimately in (a user
// integer 0 that means "none chosen yet", as a fresh install has it), so that a run over it need
// not say anything nor show what the clean run shows. It is still held to the rest: no message
// that misleads, and each file it may write as before the run or as a run that went on leaves
// it. Declared sparingly, for one input and one value, with why (DeclareLegitimate).
struct LegitimateValue {
    HeaderField field = HeaderField::RecordCount;
    std::int64_t value = 0;
    std::string_view reason;
};

// A header field the operation itself writes anew (a choice the person makes that it stores
// there): damage in it is replaced by what the operation writes, not passed on. A run over any
// damage of that field is held as a legitimate one (LegitimateValue) against the clean run's
// file as it stands, the damage gone. Declared for one input and one field, with why
// (DeclareRewritten).
struct RewrittenField {
    HeaderField field = HeaderField::RecordCount;
    std::string_view reason;
    // The operation stores there a value of its own fitted to what the file holds (a default the
    // person confirms), not the clean run's: over damage the field may hold any value but the
    // damage, the rest of the file as the clean run left it.
    bool fitted = false;
};

// An input file to damage. A cut falls in the middle of the first and of the last whole record
// (records of `recordSize` bytes after `headerSize`; with no records, in the middle of the file).
// The signature, `signatureLength` bytes at `signatureOffset` (0: none), is overwritten with its
// bytes inverted.
struct SweepInput {
    std::filesystem::path path;  // host path
    std::size_t headerSize = 0;
    std::size_t recordSize = 0;
    std::size_t signatureOffset = 0;
    std::size_t signatureLength = 0;
    bool recordFile = false;  // the store's format: its header is damaged field by field too
    std::vector<LegitimateValue> legitimate;  // header values that are no damage of this file
    std::vector<RewrittenField> rewritten;    // header fields the operation writes anew
    // Declared below the sweep's `openedUnder` folders: an input only when the clean run opens it.
    bool ifOpened = false;
};

// A record file (the store's format) as an input: its records after the field descriptors, its
// signature after the file type, its header fields damaged one at a time.
SweepInput RecordFileInput(const std::filesystem::path& path);

// Words of which a message that tells of a file that did not read or is damaged holds one
// (GB2312), as the system words it ("读文件错", "不能读", "已损坏", ...).
const std::vector<std::string>& ReadFailureWords();
// Texts no message shown after a read failed or over a damaged file may hold (GB2312): they send
// the user after the wrong cause ("报表参数不全", "公式有错") or to delete the only copy.
const std::vector<std::string>& MisleadingTexts();
// Words of a failed write, allowed besides the above where the file that failed is one the
// operation writes ("写文件错", "硬盘错误/硬盘没有空间").
const std::vector<std::string>& WriteFailureWords();

// Every file of `folder` (not its sub-folders), in name order: record files as above, others cut
// in the middle, with no signature.
std::vector<SweepInput> InputsIn(const std::filesystem::path& folder);

// The files of a folder tree as they are now, to put back for each run (a reset):
//   test::FolderImage task(machine.Drive('D') / "T1.QH3");
//   sweep.reset = [&] { task.Restore(); };
class FolderImage {
public:
    explicit FolderImage(std::filesystem::path folder);
    // The folder again as it was taken: files and folders made since are removed, the others
    // rewritten where they differ.
    void Restore() const;

private:
    std::filesystem::path folder_;
    std::vector<std::filesystem::path> folders_;                        // relative paths
    std::vector<std::pair<std::filesystem::path, std::string>> files_;  // relative path, bytes
};

struct ReadFaultSweep;
// Declares `value` of the record file `path`'s header a legitimate state (LegitimateValue). The
// test fails when the sweep has no such record file among its inputs (a file below its
// `openedUnder` folders is one when the clean run opens it), when the reason is empty, or when
// the sweep never sets that value.
void DeclareLegitimate(ReadFaultSweep& sweep, const std::filesystem::path& path, LegitimateValue value);

// Declares `field` of the record file `path`'s header one the operation writes anew
// (RewrittenField); the test fails as for DeclareLegitimate.
void DeclareRewritten(ReadFaultSweep& sweep, const std::filesystem::path& path, RewrittenField field);

// The usual fixture: `folders` as they are now, restored for each run (the reset), every file in
// them an input to damage, and every file the clean run opens below them too (openedUnder).
void SweepFolders(ReadFaultSweep& sweep, const std::vector<std::filesystem::path>& folders);

// Files an operation makes on its way and the file each becomes (a member unpacked into its work
// folder, and the task's file it is put in place as). A work folder made under a fresh name
// stands in the path as kAnyWorkFolder.
inline constexpr std::string_view kAnyWorkFolder = "~QV?????.$$$";
using Becomes = std::vector<std::pair<std::filesystem::path, std::filesystem::path>>;

struct ReadFaultSweep {
    // Puts the fixture back into its initial state (fresh files in the machine root), the same
    // bytes every time (a store that makes a file gives it a new key: restore a FolderImage
    // rather than build the files again). Runs before every run, the clean one too.
    std::function<void()> reset;
    // Runs the operation once.
    std::function<SweepOutcome()> run;
    // Host paths of every file the operation may write (a folder it flushes stands as its names).
    std::vector<std::filesystem::path> written;
    std::vector<SweepInput> inputs;
    // What the sweep still finds that is not yet mended (its cause, as said to the next reader).
    // Set, the runs go as always but their failures are counted, not reported, and the test fails
    // when there are none: mended, so the note goes.
    std::string_view stillFinds;
    // Folders the reset puts back whole: every file under them that the clean run opens is an
    // input too (damaged as above) and held like a written one (as before a run that failed, as
    // the clean run leaves it after one that went on), wherever it lies below them.
    std::vector<std::filesystem::path> openedUnder;
    // Files the operation makes on its way, each with the file it becomes: held like written
    // ones, a failure on one is one of writing, and a message may name it by what it becomes.
    Becomes becomes;
    // Why a failure said in an earlier step may rightly change what a later one prints (the
    // choice that failed left out, the rest printed as the person kept it); empty: it may not.
    // Declared, a run that said a failure may print pages the clean run did not, made only of
    // words the clean run printed; the test fails when no run needed that.
    std::string_view pagesMayDiffer;
};

// How the runs ended.
struct SweepSummary {
    int cleanReads = 0;  // reads of the clean run
    int cleanOpens = 0;  // opens of the clean run
    int cleanLists = 0;  // folder listings of the clean run
    int cleanInfos = 0;  // look-ups of file information of the clean run
    int runs = 0;        // faulty runs made (the persistent ones among them)
    int saidFailed = 0;  // of them, those that said they failed
    int persistentRuns = 0;  // runs with a fault that stays (at one place, or from the nth call on)
};

SweepSummary RunReadFaultSweep(const ReadFaultSweep& sweep);

// The texts of `shown` from `first` on (for SweepOutcome::messages).
std::vector<std::string> MessageTexts(const std::vector<ShownMessage>& shown, std::size_t first = 0);

}  // namespace qv::test
