#include "testing/ReadFaultSweep.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/helpers/FileCopy.h"
#include "core/store/RecordFileFormat.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/ShareMode.h"
#include "platform/files/WholeFile.h"
#include "platform/messagebox/MessageBox.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFields = 2, kRecord = 16, kRecords = 5;
constexpr std::size_t kHeader = kRecordHeaderSize + kFields * kFieldDescriptorSize;

// How the operation under the sweep handles a call that failed or a file that is damaged.
enum class Habit {
    Sound,
    TakesZeros,        // a read that failed gives zeros
    SaysNoName,        // says a read failed, naming no file
    WritesFirst,       // writes its result before all is read
    DamageUnnamed,     // says a file is damaged, naming none
    ListingForEmpty,   // a folder that did not list is an empty one
    LookUpForNone,     // a file whose look-up failed is no file
    TrustsHeader,      // reads as many records as the header says, checking nothing
    Misleads,          // says a read failed as a missing parameter
    NamesOnly,         // names the file, not what is wrong with it
    WriteWording,      // says a read failed as a failed write
    ZeroIsNone,        // user integer 1 at 0 is no columns chosen yet: sums nothing, says nothing
    ZeroIsNoneWrites,  // as ZeroIsNone, but writes its empty sum
    StoresChoice,      // as Sound, then stores the person's choice (2) in user integer 1
    StoresBeside,      // as Sound, then stores a choice in user integer 2, keeping user integer 1
    FitsChoice,        // as StoresChoice, but stores 1 in place of a user integer 1 not 1 or 2
    SaysAfterWriting,  // as Sound, then reads DATA.DAT's header again and says when that fails
    RetriesPadding,    // a record read that failed is tried once more; failing again, zeros
    RetriesSaying,     // a record read that failed is tried once more; failing again, said
    // As RetriesPadding, on a work copy of DATA.DAT made first under a fresh name, whose header is
    // read again after the records (and said when that fails), as a run that streams a copy does.
    CopyRetriesPadding,
    Rebuilds,          // as Sound, then writes DATA.DAT anew whole from elsewhere and sums that
    RebuildsShort,     // as Rebuilds, but where the sum said it failed, without DATA.DAT's last record
};

class ReadFaultSweepTest : public MachineRootTest {
protected:
    // DATA.DAT: a record file of five records, two doubles each; user integer 1 the columns.
    void Reset() {
        machine.WriteFile("C:\\DATA.DAT", FixtureBytes());
        fs::remove(machine.Host("C:\\SUM.TXT"));
    }
    static std::string FixtureBytes() {
        RecordFileHeader header;
        header.FileType = 1;
        std::copy(kRecordSignature.begin(), kRecordSignature.end(), header.Signature.begin());
        header.RecordCount = kRecords;
        header.RecordLength = kRecord;
        header.RecordLength32 = kRecord;
        header.FieldCount = kFields;
        header.DataOffset = kHeader;
        header.UserInts[0] = 2;
        std::string bytes(kHeader, '\0');
        header.Encode(reinterpret_cast<std::uint8_t*>(bytes.data()));
        for (std::size_t f = 0; f < kFields; ++f) {
            FieldDescriptor field;
            field.SetName(f == 0 ? "A" : "B");
            field.Type = kFieldDouble;
            field.Width = 8;
            field.First = static_cast<std::uint16_t>(1 + 8 * f);
            field.Last = static_cast<std::uint16_t>(8 + 8 * f);
            field.Encode(reinterpret_cast<std::uint8_t*>(bytes.data()) + kRecordHeaderSize + f * kFieldDescriptorSize);
        }
        for (std::size_t r = 0; r < kRecords; ++r) {
            const double pair[2] = {2.0 * r + 1, 2.0 * r + 2};
            bytes.append(reinterpret_cast<const char*>(pair), sizeof pair);
        }
        return bytes;
    }

    // Sums the records of the record files of C:\ (DATA.DAT), a read each, into SUM.TXT.
    SweepOutcome Sum(Habit habit) {
        messages.Clear();
        const auto fail = [&](const std::string& text) {
            ui::MessageBox(text, "", ui::MessageButtons::Ok, ui::MessageIcon::Stop);
            return SweepOutcome{true, MessageTexts(messages.Shown()), ""};
        };
        std::string unread = habit == Habit::SaysNoName           ? qv::Gb("读文件错!")
                                   : habit == Habit::Misleads     ? qv::Gb("C:\\DATA.DAT报表参数不全")
                                   : habit == Habit::NamesOnly    ? qv::Gb("C:\\DATA.DAT")
                                   : habit == Habit::WriteWording ? qv::Gb("C:\\DATA.DAT写文件错!")
                                                                  : qv::Gb("C:\\DATA.DAT读文件错!");
        std::vector<files::DirEntry> found;
        if (habit == Habit::ListingForEmpty) {
            found = files::SearchDirectory("C:\\*.DAT");
        } else {
            files::DirListing listing = files::ListDirectory("C:\\*.DAT");
            if (listing.Failed()) return fail(qv::Gb("C:\\不能读"));
            found = std::move(listing.entries);
        }
        double sum = 0;
        for (const files::DirEntry& entry : found) {
            const std::string path = "C:\\" + entry.name;
            if (habit == Habit::LookUpForNone) {
                if (!files::GetFileInfo(path)) continue;
            } else if (const files::PathLookup look = files::LookUpPath(path); !look.IsFile()) {
                if (look.Failed()) return fail(unread);
                continue;
            }
            std::optional<files::ReplaceFile> copy;
            fs::path read = machine.Host(path);
            if (habit == Habit::CopyRetriesPadding) {
                copy.emplace(path, files::TargetWorkSuffix(path));
                if (CopyIntoWork(path, *copy) != CopyOutcome::Copied) return fail(unread);
                read = copy->WorkHost().path;
                unread = copy->WorkPath() + qv::Gb("读文件错!");
            }
            const int fd = files::OpenShared(read, files::Access::Read, files::Disposition::OpenExisting,
                                             files::Share::DenyNone);
            if (fd < 0) return fail(unread);
            const auto done = [&](SweepOutcome outcome) {
                (void)files::CloseShared(fd);  // read only
                return outcome;
            };
            std::uint8_t bytes[kHeader] = {};
            const bool headerRead = files::ReadAt(fd, bytes, kHeader, 0) == static_cast<ssize_t>(kHeader);
            if (habit != Habit::TakesZeros && !headerRead) return done(fail(unread));
            const RecordFileHeader header = RecordFileHeader::Decode(bytes);
            if ((habit == Habit::ZeroIsNone || habit == Habit::ZeroIsNoneWrites) && headerRead &&
                header.UserInts[0] == 0) {
                if (habit == Habit::ZeroIsNoneWrites) std::ofstream(machine.Host("C:\\SUM.TXT")) << 0;
                return done(SweepOutcome{false, {}, "no columns"});
            }
            const std::uint64_t size = entry.size;
            const bool sound = std::equal(kRecordSignature.begin(), kRecordSignature.end(), header.Signature.begin()) &&
                               header.FieldCount == kFields && header.DataOffset == static_cast<std::int32_t>(kHeader) &&
                               header.RecordLength == kRecord && header.UserInts[0] == 2 &&
                               size == kHeader + static_cast<std::uint64_t>(header.RecordCount) * kRecord;
            if (headerRead && !sound && habit != Habit::TrustsHeader) {
                return done(fail(habit == Habit::DamageUnnamed ? qv::Gb("文件已损坏") : qv::Gb("C:\\DATA.DAT已损坏")));
            }
            const std::size_t records = habit == Habit::TrustsHeader ? static_cast<std::size_t>(std::max(header.RecordCount, 0)) : kRecords;
            for (std::size_t r = 0; r < records; ++r) {
                double pair[2] = {0, 0};
                const off_t at = static_cast<off_t>(kHeader + r * kRecord);
                ssize_t n = files::ReadAt(fd, pair, kRecord, at);
                const bool pads = habit == Habit::RetriesPadding || habit == Habit::CopyRetriesPadding;
                if (n != static_cast<ssize_t>(kRecord) && (pads || habit == Habit::RetriesSaying)) {
                    n = files::ReadAt(fd, pair, kRecord, at);
                    if (n != static_cast<ssize_t>(kRecord) && pads) {
                        pair[0] = pair[1] = 0;
                        n = static_cast<ssize_t>(kRecord);
                    }
                }
                if (n != static_cast<ssize_t>(kRecord) && habit == Habit::TrustsHeader) break;
                if (n != static_cast<ssize_t>(kRecord) && habit != Habit::TakesZeros) {
                    if (habit == Habit::WritesFirst) std::ofstream(machine.Host("C:\\SUM.TXT")) << sum;
                    return done(fail(unread));
                }
                sum += pair[0] + pair[1];
            }
            if (habit == Habit::CopyRetriesPadding && files::ReadAt(fd, bytes, kHeader, 0) != static_cast<ssize_t>(kHeader)) {
                return done(fail(unread));
            }
            (void)done({});
        }
        std::ofstream(machine.Host("C:\\SUM.TXT")) << sum;
        if (habit == Habit::SaysAfterWriting) {
            // A look at the file again once the sum is written whole, as a list shown anew.
            const int fd = files::OpenShared(machine.Host("C:\\DATA.DAT"), files::Access::Read,
                                             files::Disposition::OpenExisting, files::Share::DenyNone);
            std::uint8_t bytes[kHeader] = {};
            const bool read = fd >= 0 && files::ReadAt(fd, bytes, kHeader, 0) == static_cast<ssize_t>(kHeader);
            if (fd >= 0) (void)files::CloseShared(fd);
            if (!read) return fail(unread);
        }
        return SweepOutcome{false, MessageTexts(messages.Shown()), std::to_string(sum)};
    }

    // Sum as Sound, then the choice stored in DATA.DAT's header, whatever the sum said.
    SweepOutcome SumAndStore(Habit habit) {
        const SweepOutcome outcome = Sum(Habit::Sound);
        std::fstream file(machine.Host("C:\\DATA.DAT"), std::ios::in | std::ios::out | std::ios::binary);
        std::int32_t choice = 2;
        if (habit == Habit::FitsChoice) {
            file.seekg(kRecordHeaderSize - 4);
            std::int32_t stored = 0;
            file.read(reinterpret_cast<char*>(&stored), sizeof stored);
            if (stored != 1 && stored != 2) choice = 1;
        }
        file.seekp(habit == Habit::StoresBeside ? kRecordHeaderSize - 8 : kRecordHeaderSize - 4);
        file.write(reinterpret_cast<const char*>(&choice), sizeof choice);
        return outcome;
    }

    // Sum as Sound, then DATA.DAT written anew whole (not through the file layer: from elsewhere,
    // as a list rebuilt from what else is on the disk) and its sum into SUM.TXT.
    SweepOutcome SumAndRebuild(Habit habit) {
        const SweepOutcome outcome = Sum(Habit::Sound);
        const std::size_t records = habit == Habit::RebuildsShort && outcome.failed ? kRecords - 1 : kRecords;
        std::ofstream(machine.Host("C:\\DATA.DAT"), std::ios::binary | std::ios::trunc)
            << FixtureBytes().substr(0, kHeader + records * kRecord);
        double sum = 0;
        for (std::size_t r = 0; r < records; ++r) sum += 4.0 * r + 3;
        std::ofstream(machine.Host("C:\\SUM.TXT"), std::ios::trunc) << sum;
        return outcome;
    }

    ReadFaultSweep Sweep(Habit habit) {
        ReadFaultSweep sweep;
        sweep.reset = [this] { Reset(); };
        const bool stores = habit == Habit::StoresChoice || habit == Habit::StoresBeside || habit == Habit::FitsChoice;
        const bool rebuilds = habit == Habit::Rebuilds || habit == Habit::RebuildsShort;
        sweep.run = [this, habit, stores, rebuilds] {
            return stores ? SumAndStore(habit) : rebuilds ? SumAndRebuild(habit) : Sum(habit);
        };
        sweep.written = {machine.Host("C:\\SUM.TXT")};
        if (stores || rebuilds) sweep.written.push_back(machine.Host("C:\\DATA.DAT"));
        Reset();
        sweep.inputs = {RecordFileInput(machine.Host("C:\\DATA.DAT"))};
        return sweep;
    }

    // The failures the sweep reports over `habit`, one text; `legitimate` and `rewritten` declared
    // of DATA.DAT.
    std::string Caught(Habit habit, const std::vector<LegitimateValue>& legitimate = {},
                       const std::vector<RewrittenField>& rewritten = {}) {
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter capture(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            ReadFaultSweep sweep = Sweep(habit);
            for (const LegitimateValue& value : legitimate) DeclareLegitimate(sweep, machine.Host("C:\\DATA.DAT"), value);
            for (const RewrittenField& field : rewritten) DeclareRewritten(sweep, machine.Host("C:\\DATA.DAT"), field);
            RunReadFaultSweep(sweep);
        }
        std::string all;
        for (int i = 0; i < failures.size(); ++i) all += std::string(failures.GetTestPartResult(i).message()) + "\n";
        return all;
    }

    MessageScript messages;
    void SetUp() override { messages.AcceptNotices(); }
};

TEST_F(ReadFaultSweepTest, AnOperationThatSaysEachFailureNamingTheFilePassesWithEveryCallFailedInTurn) {
    const SweepSummary summary = RunReadFaultSweep(Sweep(Habit::Sound));
    EXPECT_EQ(summary.cleanReads, 1 + static_cast<int>(kRecords));
    EXPECT_EQ(summary.cleanOpens, 1);
    EXPECT_EQ(summary.cleanLists, 1);
    EXPECT_EQ(summary.cleanInfos, 3) << "the listing's look-up of DATA.DAT, the operation's own and its path's";
    // Two cuts inside records, the signature; the record count, record length and field count
    // each 0 and too large, user integer 1 (the only one set) 0 and too large; a cut at a record
    // boundary and one inside the field descriptors.
    const int damages = 2 + 1 + 6 + 2 + 2;
    // The look-up resolving DATA.DAT's path fails the operation's own look-up of it, the next call:
    // that run is the run of the next call again, and is not made.
    const int sameAsNext = 1;
    EXPECT_EQ(summary.runs,
              summary.cleanReads + summary.cleanOpens + summary.cleanLists + summary.cleanInfos - sameAsNext + damages);
    EXPECT_EQ(summary.saidFailed, summary.runs);
}

TEST_F(ReadFaultSweepTest, EachWayOfTakingAFailureForDataIsCaughtAndNamed) {
    const struct {
        Habit habit;
        std::vector<std::string> said;  // in the failures
    } cases[] = {
        {Habit::TakesZeros, {"read #2 of 6 failing (of DATA.DAT): went on as if nothing failed", "read #6 of 6 failing"}},
        {Habit::SaysNoName, {"read #1 of 6 failing (of DATA.DAT): said it failed, but\n  no message names DATA.DAT"}},
        {Habit::WritesFirst, {"read #2 of 6 failing (of DATA.DAT): said it failed, but\n  files written though it failed:"}},
        {Habit::DamageUnnamed, {"DATA.DAT with its signature overwritten: said it failed, but\n  no message names DATA.DAT",
                                "DATA.DAT with its user integer 1 0: said it failed, but"}},
        {Habit::ListingForEmpty, {"listing #1 of 1 failing (of C): went on as if nothing failed",
                                  "file information #1 of 3 failing (of C): went on"}},
        {Habit::LookUpForNone, {"file information #3 of 3 failing (of DATA.DAT): went on as if nothing failed"}},
        {Habit::TrustsHeader, {"DATA.DAT with its record count 0: went on",
                               "DATA.DAT cut to 224 of 240 bytes, at a record boundary: went on",
                               "DATA.DAT cut to 168 of 240 bytes: went on"}},
        {Habit::Misleads, {"open #1 of 1 failing (of DATA.DAT): said it failed, but", "a message misleads: C:\\DATA.DAT"}},
        {Habit::NamesOnly, {"read #1 of 6 failing (of DATA.DAT): said it failed, but\n  no message naming DATA.DAT says"}},
        {Habit::WriteWording, {"read #3 of 6 failing (of DATA.DAT): said it failed, but",
                               "a read that failed told as a write: C:\\DATA.DAT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.habit));
        const std::string all = Caught(c.habit);
        ASSERT_FALSE(all.empty()) << "nothing caught";
        for (const std::string& part : c.said) EXPECT_NE(all.find(part), std::string::npos) << part << "\nin:\n" << all;
    }
}

// A header value declared a legitimate state needs no message, and only that value of that field:
// the run is still held to leaving its files as they were, and a declaration of a value the
// sweep never sets is refused.
TEST_F(ReadFaultSweepTest, AHeaderValueDeclaredLegitimateNeedsNoMessageButNothingElseIsExcused) {
    constexpr std::string_view why = "0 columns: none chosen yet";
    const struct {
        const char* what;
        Habit habit;
        std::vector<LegitimateValue> legitimate;
        std::string said;  // in the failures; empty: none
    } cases[] = {
        {"declared", Habit::ZeroIsNone, {{HeaderField::UserInteger1, 0, why}}, ""},
        {"not declared", Habit::ZeroIsNone, {}, "DATA.DAT with its user integer 1 0: went on as if nothing failed"},
        {"another field declared", Habit::ZeroIsNone, {{HeaderField::UserInteger2, 0, why}},
         "the value 0 declared legitimate is none the sweep sets"},
        {"a value never set", Habit::ZeroIsNone, {{HeaderField::UserInteger1, 7, why}},
         "the value 7 declared legitimate is none the sweep sets"},
        {"without why", Habit::ZeroIsNone, {{HeaderField::UserInteger1, 0, ""}}, "declared without why"},
        {"writes over it", Habit::ZeroIsNoneWrites, {{HeaderField::UserInteger1, 0, why}},
         "DATA.DAT with its user integer 1 0 (legitimate: 0 columns: none chosen yet):\n  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string all = Caught(c.habit, c.legitimate);
        if (c.said.empty()) {
            EXPECT_EQ(all, "");
        } else {
            EXPECT_NE(all.find(c.said), std::string::npos) << c.said << "\nin:\n" << all;
        }
    }
}

// A file below the folders whose opened files the sweep damages is declared before the clean run
// opens it: held to the declaration once opened; a declared file the run never opens is no input.
TEST_F(ReadFaultSweepTest, ADeclarationMayNameAFileBelowTheSweptFoldersThatTheCleanRunOpens) {
    constexpr std::string_view why = "0 columns: none chosen yet";
    const auto caught = [&](std::string_view declared, int& runs) {
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter capture(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            ReadFaultSweep sweep = Sweep(Habit::ZeroIsNone);
            // A record file beside DATA.DAT that the operation never opens.
            machine.WriteFile("C:\\OTHER.REC", machine.ReadFile("C:\\DATA.DAT"));
            sweep.inputs.clear();
            sweep.openedUnder = {machine.Host("C:\\")};
            if (!declared.empty()) {
                DeclareLegitimate(sweep, machine.Host(std::string(declared)), {HeaderField::UserInteger1, 0, why});
            }
            runs = RunReadFaultSweep(sweep).runs;
        }
        std::string all;
        for (int i = 0; i < failures.size(); ++i) all += std::string(failures.GetTestPartResult(i).message()) + "\n";
        return all;
    };
    int undeclaredRuns = 0;
    const std::string undeclared = caught("", undeclaredRuns);
    EXPECT_NE(undeclared.find("DATA.DAT with its user integer 1 0: went on as if nothing failed"), std::string::npos)
        << undeclared;
    int runs = 0;
    EXPECT_EQ(caught("C:\\DATA.DAT", runs), "");
    EXPECT_EQ(runs, undeclaredRuns);
    EXPECT_EQ(caught("C:\\OTHER.REC", runs), undeclared);
    EXPECT_EQ(runs, undeclaredRuns) << "OTHER.REC, never opened, is not damaged";
}

// A header field declared one the operation writes anew (the person's choice stored there): a
// run over its damage that stores the choice leaves the file as the clean run does, and passes;
// one that writes the file keeping the damage, or the same run undeclared, is caught.
TEST_F(ReadFaultSweepTest, AFailureSaidAfterTheWritesCameWholeLeavesEveryFileAsTheCleanRunLeftIt) {
    // Said after SUM.TXT was written whole: the clean run's file, so no half of a run.
    EXPECT_EQ(Caught(Habit::SaysAfterWriting), "");
    // Said after part of it was written: caught.
    EXPECT_NE(Caught(Habit::WritesFirst).find("files written though it failed:"), std::string::npos);
}

TEST_F(ReadFaultSweepTest, ADamagedFileSaidAndThenWrittenAnewAsTheCleanRunWritesItLeavesNoHalfOfARun) {
    // Its damage said, the file rebuilt whole from elsewhere: every file as the clean run leaves it.
    EXPECT_EQ(Caught(Habit::Rebuilds), "");
    // Rebuilt otherwise where it failed: caught.
    EXPECT_NE(Caught(Habit::RebuildsShort).find("DATA.DAT with its signature overwritten: said it failed, but\n  files written"),
              std::string::npos);
}

TEST_F(ReadFaultSweepTest, AFieldTheOperationWritesAnewMayReplaceItsDamage) {
    constexpr std::string_view why = "the choice the person makes is stored there";
    const struct {
        const char* what;
        Habit habit;
        std::vector<RewrittenField> rewritten;
        std::string said;  // in the failures; empty: none
    } cases[] = {
        {"declared", Habit::StoresChoice, {{HeaderField::UserInteger1, why}}, ""},
        {"not declared", Habit::StoresChoice, {}, "DATA.DAT with its user integer 1 0: said it failed, but"},
        {"the damage kept", Habit::StoresBeside, {{HeaderField::UserInteger1, why}},
         "DATA.DAT with its user integer 1 0 (rewritten: the choice the person makes is stored there):\n  "},
        {"without why", Habit::StoresChoice, {{HeaderField::UserInteger1, ""}}, "declared without why"},
        // A value of its own in place of the damage: the clean run's file but for that field.
        {"fitted", Habit::FitsChoice, {{HeaderField::UserInteger1, why, true}}, ""},
        {"fitted, not declared so", Habit::FitsChoice, {{HeaderField::UserInteger1, why}},
         "DATA.DAT with its user integer 1 0 (rewritten: the choice the person makes is stored there):\n  "},
        {"fitted, the damage kept", Habit::StoresBeside, {{HeaderField::UserInteger1, why, true}},
         "(the damage kept)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string all = Caught(c.habit, {}, c.rewritten);
        if (c.said.empty()) {
            EXPECT_EQ(all, "");
        } else {
            EXPECT_NE(all.find(c.said), std::string::npos) << c.said << "\nin:\n" << all;
        }
    }
}

TEST_F(ReadFaultSweepTest, ANoteOfWhatTheSweepStillFindsHoldsOnlyWhileItStillFindsIt) {
    const struct {
        Habit habit;
        std::string reported;  // empty: nothing
    } cases[] = {
        {Habit::TakesZeros, ""},
        {Habit::Sound, "mended, so the note goes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.habit));
        ReadFaultSweep sweep = Sweep(c.habit);
        sweep.stillFinds = "a read that failed is taken for zeros";
        ::testing::TestPartResultArray failures;
        SweepSummary summary;
        {
            ::testing::ScopedFakeTestPartResultReporter capture(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            summary = RunReadFaultSweep(sweep);
        }
        EXPECT_GT(summary.runs, 0) << "the runs go as always";
        if (c.reported.empty()) {
            EXPECT_EQ(failures.size(), 0);
        } else {
            ASSERT_EQ(failures.size(), 1);
            EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find(c.reported), std::string::npos);
        }
    }
}

// A file the operation opens below the swept folder, though no input of the sweep, is damaged
// too and held as a written one: taking its cut for whole, or changing it when the run said it
// failed, is caught; sound handling passes.
TEST_F(ReadFaultSweepTest, AFileOpenedBelowTheSweptFolderIsDamagedAndHeldToo) {
    enum class Note { Sound, TakesCut, EmptiesOnFailure };
    const auto sweepOf = [&](Note habit) {
        const auto fixture = [&] {
            machine.WriteFile("C:\\T\\TOP.TXT", "TOP\r\n");
            machine.WriteFile("C:\\T\\SUB\\NOTE.TXT", "ALPHA\r\nOMEGA\r\n");
        };
        fixture();
        ReadFaultSweep sweep;
        SweepFolders(sweep, {machine.Host("C:\\T")});
        sweep.run = [this, habit] {
            messages.Clear();
            std::string text;
            const auto fail = [&](const char* said) {
                if (habit == Note::EmptiesOnFailure) machine.WriteFile("C:\\T\\SUB\\NOTE.TXT", "");
                ui::MessageBox(qv::Gb(said), "", ui::MessageButtons::Ok, ui::MessageIcon::Stop);
                return SweepOutcome{true, MessageTexts(messages.Shown()), ""};
            };
            if (!files::ReadWholeFile("C:\\T\\SUB\\NOTE.TXT", text)) return fail("(C:\\T\\SUB\\NOTE.TXT)读文件错");
            // Whole, the note ends with its last line.
            if (habit != Note::TakesCut && (text.size() < 7 || text.compare(text.size() - 7, 7, "OMEGA\r\n") != 0)) {
                return fail("(C:\\T\\SUB\\NOTE.TXT)文件已损坏");
            }
            return SweepOutcome{false, MessageTexts(messages.Shown()), text};
        };
        return sweep;
    };
    const struct {
        Note habit;
        std::string said;  // in the failures; empty: none
    } cases[] = {
        {Note::Sound, ""},
        {Note::TakesCut, "NOTE.TXT cut to 7 of 14 bytes: went on as if nothing failed"},
        {Note::EmptiesOnFailure, "said it failed, but\n  files written though it failed:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.habit));
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter capture(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            RunReadFaultSweep(sweepOf(c.habit));
        }
        std::string all;
        for (int i = 0; i < failures.size(); ++i) all += std::string(failures.GetTestPartResult(i).message()) + "\n";
        if (c.said.empty()) {
            EXPECT_EQ(all, "");
        } else {
            EXPECT_NE(all.find(c.said), std::string::npos) << c.said << "\nin:\n" << all;
            EXPECT_NE(all.find("NOTE.TXT"), std::string::npos) << all;
        }
    }
}

// A file made on the way (a member unpacked into a work folder by its name in the package) may
// be named by the file it becomes; its failure is one of writing. Undeclared, the same run is
// caught as naming the wrong file.
TEST_F(ReadFaultSweepTest, AFileMadeOnTheWayMayBeNamedByWhatItBecomes) {
    const auto caught = [&](bool declared) {
        machine.WriteFile("C:\\T\\SRC.04A", "MEMBER;");
        ReadFaultSweep sweep;
        SweepFolders(sweep, {machine.Host("C:\\T")});
        sweep.run = [this] {
            messages.Clear();
            std::string bytes;
            const auto fail = [&](const char* said) {
                ui::MessageBox(qv::Gb(said), "", ui::MessageButtons::Ok, ui::MessageIcon::Stop);
                return SweepOutcome{true, MessageTexts(messages.Shown()), ""};
            };
            if (!files::ReadWholeFile("C:\\T\\SRC.04A", bytes)) return fail("(C:\\T\\SRC.04A)读文件错");
            if (bytes.empty() || bytes.back() != ';') return fail("(C:\\T\\SRC.04A)文件已损坏");
            std::filesystem::create_directories(machine.Host("C:\\T\\W.$$$"));
            const int fd = files::OpenShared(machine.Host("C:\\T\\W.$$$\\SRC.04A"), files::Access::Write,
                                             files::Disposition::CreateAlways, files::Share::DenyNone);
            if (fd < 0) return fail("(C:\\T\\SRC.05A)写文件错");
            (void)files::CloseShared(fd);
            return SweepOutcome{false, MessageTexts(messages.Shown()), bytes};
        };
        if (declared) sweep.becomes = {{machine.Host("C:\\T\\W.$$$\\SRC.04A"), machine.Host("C:\\T\\SRC.05A")}};
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter capture(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            RunReadFaultSweep(sweep);
        }
        std::string all;
        for (int i = 0; i < failures.size(); ++i) all += std::string(failures.GetTestPartResult(i).message()) + "\n";
        return all;
    };
    EXPECT_EQ(caught(true), "");
    EXPECT_NE(caught(false).find("open #2 of 2 failing (of SRC.04A): said it failed, but"), std::string::npos);
}

TEST_F(ReadFaultSweepTest, TheWordsOfAFailureAreTheSystemsOwn) {
    // The sweep's words must match what the system says of a file that did not read or is
    // damaged, and not pass the misleading texts.
    const struct {
        const char* message;
        bool tells;
    } cases[] = {
        {"C:\\T1.QH3\\DATA\\HZBDATA.03A读文件错!", true},
        {"(D:\\T1.QH3\\QY.263)文件已损坏", true},
        // What does not fit may be a choice made elsewhere, not a file that did not read.
        {"(D:\\T1.QH3\\QY.263)文件的结构不对", false},
        {"代码库与参数不符", false},
        {"C:\\X\\BT.HZB与表样不匹配", false},
        {"C:\\X\\BT.HZB文件已损坏", true},
        {"C:\\X\\BT.HZB", false},
        {"(A)表报表参数不全", false},
    };
    for (const auto& c : cases) {
        const std::string gb = qv::Gb(c.message);
        const bool word = std::any_of(ReadFailureWords().begin(), ReadFailureWords().end(),
                                      [&](const std::string& w) { return gb.find(w) != std::string::npos; });
        EXPECT_EQ(word, c.tells) << c.message;
    }
    const std::string misleading = qv::Gb("(QY.263)数据库的结构不对,请删除");
    EXPECT_TRUE(std::any_of(MisleadingTexts().begin(), MisleadingTexts().end(),
                            [&](const std::string& t) { return misleading.find(t) != std::string::npos; }));
}

// A reader that tries a failed read once more passes every single failure, as a retry that
// reads is as good as a first read; the sweep fails that read's place every time, as a bad
// sector does, where the run went on, and every read from it on: padding the second failure
// with zeros is caught there, and only there, and saying it passes.
TEST_F(ReadFaultSweepTest, ARetryThatPadsASecondFailureIsCaughtByTheFaultThatStays) {
    const std::string padding = Caught(Habit::RetriesPadding);
    EXPECT_NE(padding.find("read #2 of 6 failing at its place every time (of DATA.DAT): went on as if nothing failed"),
              std::string::npos)
        << padding;
    EXPECT_NE(padding.find("read #2 of 6 failing and every later one (of DATA.DAT): went on as if nothing failed"),
              std::string::npos)
        << padding;
    // Each failure once, as the sweep made them before it made them stay: nothing caught.
    for (int nth = 1; nth <= 6; ++nth) {
        EXPECT_EQ(padding.find("read #" + std::to_string(nth) + " of 6 failing (of"), std::string::npos) << padding;
        EXPECT_EQ(padding.find("read #" + std::to_string(nth) + " of 6 failing:"), std::string::npos) << padding;
    }
    ReadFaultSweep saying = Sweep(Habit::RetriesSaying);
    const SweepSummary summary = RunReadFaultSweep(saying);
    // Each record read went on once (its retry read), and is made to stay at its place and from
    // it on; the header read, said at once, is not.
    EXPECT_EQ(summary.persistentRuns, 2 * static_cast<int>(kRecords));
}

// A run that reads a work copy of its file makes the copy anew under a fresh name each time: the
// fault that stays at a place of the clean run's copy falls on the same place of each later copy.
// The failure from that read on is said, by the header read after the records, so only the fault
// at its place shows the padding.
TEST_F(ReadFaultSweepTest, AFaultThatStaysOnAWorkCopyFallsOnTheCopyEachRunMakes) {
    const std::string padding = Caught(Habit::CopyRetriesPadding);
    EXPECT_NE(padding.find("read #3 of 8 failing at its place every time (of ~QV"), std::string::npos) << padding;
    EXPECT_NE(padding.find(".$$$.DAT): went on as if nothing failed"), std::string::npos) << padding;
    EXPECT_EQ(padding.find("and every later one"), std::string::npos) << padding;
}

// A work file of the shared replace is named by itself or by the target beside it that it
// replaces, never by another file that happens to carry the target's extension.
TEST_F(ReadFaultSweepTest, AWorkFileIsNamedByTheTargetItReplacesNotByAnExtension) {
    const auto caught = [&](const char* said) {
        ReadFaultSweep sweep;
        sweep.reset = [this] {
            machine.WriteFile("C:\\T\\SRC.04A", "MEMBER;");
            std::filesystem::remove(machine.Host("C:\\T\\~QVWORK1.$$$.04A"));
        };
        sweep.reset();
        sweep.inputs = {SweepInput{machine.Host("C:\\T\\SRC.04A")}};
        sweep.written = {machine.Host("C:\\T\\SRC.04A")};
        sweep.run = [this, said] {
            messages.Clear();
            std::string bytes;
            const auto fail = [&](const char* text) {
                ui::MessageBox(qv::Gb(text), "", ui::MessageButtons::Ok, ui::MessageIcon::Stop);
                return SweepOutcome{true, MessageTexts(messages.Shown()), ""};
            };
            if (!files::ReadWholeFile("C:\\T\\SRC.04A", bytes)) return fail("(C:\\T\\SRC.04A)读文件错");
            if (bytes.empty() || bytes.back() != ';') return fail("(C:\\T\\SRC.04A)文件已损坏");
            const int fd = files::OpenShared(machine.Host("C:\\T\\~QVWORK1.$$$.04A"), files::Access::Write,
                                             files::Disposition::CreateAlways, files::Share::DenyNone);
            if (fd < 0) return fail(said);
            (void)files::CloseShared(fd);
            return SweepOutcome{false, MessageTexts(messages.Shown()), bytes};
        };
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter capture(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            RunReadFaultSweep(sweep);
        }
        std::string all;
        for (int i = 0; i < failures.size(); ++i) all += std::string(failures.GetTestPartResult(i).message()) + "\n";
        return all;
    };
    EXPECT_EQ(caught("(C:\\T\\SRC.04A)写文件错"), "");
    EXPECT_NE(caught("(C:\\T\\OTHER.04A)写文件错").find("no message names ~QVWORK1.$$$.04A"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
