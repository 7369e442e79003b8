// The cube's three slices over a value file: each read from the cells it names, a cell written
// in one slice found in the other two, every other cell of a record kept, files of another
// shape or too short read as zeros where they hold nothing and never written, and a read or
// write that fails part way leaving the file as it was.

#include "aggregation/single/crossunit/CubeSlices.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "aggregation/single/crossunit/tests/ValueFileFixture.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"
#include "testing/OtherProgram.h"

namespace qv::sumbrant {
namespace {

// Unit n's cell (r, c) from 0.
double CubeCell(int n, int r, int c) { return n * 100 + r * 10 + c; }

class CubeSlicesTest : public test::ValueFileTest {
protected:
    // Writes the slice back as the editor does, with the file closed, and opens it again.
    SliceWrite Write(CubeView view, int index, const CubeShape& cube, std::span<const double> values) {
        file.Close();
        const SliceWrite outcome = WriteCubeSlice("HZBDATA.03A", test::kCrossUnitData, view, index, cube, values);
        EXPECT_EQ(file.Open("HZBDATA.03A", test::kCrossUnitData, true), AggValueFile::State::Open);
        return outcome;
    }
    std::string Bytes() const { return machine.ReadFile(std::string(test::kCrossUnitData) + "HZBDATA.03A"); }

    CubeShape shape{3, 4, 5};
};

TEST_F(CubeSlicesTest, EachSliceReadsTheCellsItNames) {
    WriteValues(3, 4, 5);
    struct Case {
        CubeView view;
        int index;
        int rows, columns;
        // The grid cell (i, j) is unit n's cell (r, c):
        std::function<double(int i, int j)> expected;
    };
    const Case cases[] = {
        {CubeView::Unit, 3, 3, 4, [](int i, int j) { return CubeCell(4, i, j); }},
        {CubeView::Column, 2, 3, 5, [](int i, int j) { return CubeCell(j + 1, i, 2); }},
        {CubeView::Row, 1, 5, 4, [](int i, int j) { return CubeCell(i + 1, 1, j); }},
    };
    for (const Case& c : cases) {
        const SliceSize size = CubeSliceSize(c.view, shape);
        ASSERT_EQ(size.rows, c.rows);
        ASSERT_EQ(size.columns, c.columns);
        const std::vector<double> slice = ReadCubeSlice(file, c.view, c.index, shape);
        ASSERT_EQ(slice.size(), static_cast<std::size_t>(c.rows * c.columns));
        for (int i = 0; i < c.rows; ++i) {
            for (int j = 0; j < c.columns; ++j) {
                EXPECT_DOUBLE_EQ(slice[static_cast<std::size_t>(i * c.columns + j)], c.expected(i, j))
                    << static_cast<int>(c.view) << " " << i << " " << j;
            }
        }
    }
    for (double v : ReadCubeSlice(file, CubeView::Column, 4, shape)) EXPECT_EQ(v, 0) << "no fifth column";
}

TEST_F(CubeSlicesTest, ACellWrittenInOneSliceIsFoundInTheOthersAndTheRestIsKept) {
    WriteValues(3, 4, 5);
    // Column slice of data column 1: unit 4 (grid column 3), row 2 becomes 7.5.
    std::vector<double> column = ReadCubeSlice(file, CubeView::Column, 1, shape);
    column[2 * 5 + 3] = 7.5;
    ASSERT_EQ(Write(CubeView::Column, 1, shape, column), SliceWrite::Written);
    EXPECT_DOUBLE_EQ(ReadCubeSlice(file, CubeView::Unit, 3, shape)[2 * 4 + 1], 7.5);
    EXPECT_DOUBLE_EQ(ReadCubeSlice(file, CubeView::Row, 2, shape)[3 * 4 + 1], 7.5);
    // Every other cell as it was.
    for (int n = 1; n <= 5; ++n) {
        const std::vector<double> unit = ReadCubeSlice(file, CubeView::Unit, n - 1, shape);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c) {
                if (n == 4 && r == 2 && c == 1) continue;
                EXPECT_DOUBLE_EQ(unit[static_cast<std::size_t>(r * 4 + c)], CubeCell(n, r, c));
            }
        }
    }
    // Row slice of row 0: unit 1 zeroed; the unit slice of unit 5 written whole.
    std::vector<double> row = ReadCubeSlice(file, CubeView::Row, 0, shape);
    std::fill(row.begin(), row.begin() + 4, 0.0);
    ASSERT_EQ(Write(CubeView::Row, 0, shape, row), SliceWrite::Written);
    std::vector<double> unit = ReadCubeSlice(file, CubeView::Unit, 4, shape);
    unit[0] = -1;
    ASSERT_EQ(Write(CubeView::Unit, 4, shape, unit), SliceWrite::Written);
    EXPECT_DOUBLE_EQ(ReadCubeSlice(file, CubeView::Column, 0, shape)[0], 0);
    EXPECT_DOUBLE_EQ(ReadCubeSlice(file, CubeView::Column, 0, shape)[4], -1);
    EXPECT_DOUBLE_EQ(ReadCubeSlice(file, CubeView::Column, 0, shape)[5 + 0], CubeCell(1, 1, 0));
}

TEST_F(CubeSlicesTest, AFileOfAnotherShapeOrTooShortReadsZerosAndIsNeverWritten) {
    WriteValues(2, 3, 3);  // narrower, shorter and with fewer units than the table
    ASSERT_TRUE(file.Close());
    const std::string before = machine.ReadFile(std::string(test::kCrossUnitData) + "HZBDATA.03A");
    ASSERT_EQ(file.Open("HZBDATA.03A", test::kCrossUnitData, true), AggValueFile::State::Open);
    const std::vector<double> column = ReadCubeSlice(file, CubeView::Column, 3, shape);
    for (double v : column) EXPECT_EQ(v, 0) << "the file has no fourth column";
    const std::vector<double> row = ReadCubeSlice(file, CubeView::Row, 1, shape);
    EXPECT_DOUBLE_EQ(row[0 * 4 + 2], CubeCell(1, 1, 2));
    EXPECT_DOUBLE_EQ(row[4 * 4 + 0], 0) << "unit 5 is past the file";
    for (CubeView view : {CubeView::Unit, CubeView::Column, CubeView::Row}) {
        EXPECT_EQ(Write(view, 0, shape, std::vector<double>(100, 1.0)), SliceWrite::Refused);
    }
    CubeShape own{2, 3, 3};
    EXPECT_EQ(Write(CubeView::Row, 0, own, std::vector<double>(3, 1.0)), SliceWrite::Refused) << "short values";
    EXPECT_EQ(Write(CubeView::Unit, 3, own, std::vector<double>(6, 1.0)), SliceWrite::Refused) << "no fourth unit";
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(machine.ReadFile(std::string(test::kCrossUnitData) + "HZBDATA.03A"), before);
}

TEST_F(CubeSlicesTest, SlicesOfManyLargeUnitsCrossTheReadBlocksAndThePastEndOfTheFile) {
    // 90 x 90 cells are 64,800 bytes a unit, so the units come in several blocks; the cube runs
    // five units past the file's forty.
    WriteValues(90, 90, 40);
    const CubeShape big{90, 90, 45};
    for (const CubeView view : {CubeView::Column, CubeView::Row}) {
        SCOPED_TRACE(static_cast<int>(view));
        const std::vector<double> slice = ReadCubeSlice(file, view, 89, big);
        ASSERT_EQ(slice.size(), std::size_t(90 * 45));
        for (int u = 0; u < 45; ++u) {
            for (int k = 0; k < 90; ++k) {
                const double held = u < 40 ? (view == CubeView::Column ? CubeCell(u + 1, k, 89) : CubeCell(u + 1, 89, k)) : 0;
                const std::size_t at = view == CubeView::Column ? std::size_t(k) * 45 + u : std::size_t(u) * 90 + k;
                ASSERT_EQ(slice[at], held) << "unit " << u + 1 << " cell " << k;
            }
        }
    }
    // The last column of every unit written back: the file grows to the cube's units, every other
    // cell kept (zeros in the new units).
    std::vector<double> column(std::size_t(90 * 45));
    for (int r = 0; r < 90; ++r) {
        for (int u = 0; u < 45; ++u) column[std::size_t(r) * 45 + u] = -(u + 1) - r / 1000.0;
    }
    ASSERT_EQ(Write(CubeView::Column, 89, big, column), SliceWrite::Written);
    ASSERT_EQ(file.Units(), 45);
    std::vector<double> unit(std::size_t(90 * 90));
    for (int n = 1; n <= 45; ++n) {
        ASSERT_TRUE(file.ReadUnit(n, unit));
        for (int r = 0; r < 90; ++r) {
            for (int c = 0; c < 90; ++c) {
                const double expected = c == 89 ? -n - r / 1000.0 : n <= 40 ? CubeCell(n, r, c) : 0;
                ASSERT_EQ(unit[std::size_t(r) * 90 + c], expected) << "unit " << n << " cell " << r << "," << c;
            }
        }
    }
}

// A column or row slice rewrites every unit's record. A block of them that did not read whole
// came back as zeros and was written back, losing every cell of those units; a write that failed
// part way left some blocks new and some old. Each read and each write failing in turn now
// leaves the file as it was.
TEST_F(CubeSlicesTest, EachReadOrWriteFailingInTurnLeavesTheFileAsItWas) {
    WriteValues(90, 90, 40);  // about sixteen units a block: three blocks
    const CubeShape big{90, 90, 40};
    file.Close();
    const std::string before = Bytes();
    const std::vector<double> column(std::size_t(90 * 40), -1.0);
    struct Case {
        files::FileOp op;
        SliceWrite failed;
    };
    for (const Case& c : {Case{files::FileOp::Read, SliceWrite::Unread}, Case{files::FileOp::Write, SliceWrite::NotWritten}}) {
        bool blockFailed = false;
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(c.op) << " nth " << nth);
            files::FaultInjector::FailNth(c.op, nth);
            const SliceWrite outcome = WriteCubeSlice("HZBDATA.03A", test::kCrossUnitData, CubeView::Column, 89, big, column);
            files::FaultInjector::Clear();
            if (outcome == SliceWrite::Written) {
                // Past the last operation: written whole; put back for the next kind.
                machine.WriteFile(std::string(test::kCrossUnitData) + "HZBDATA.03A", before);
                break;
            }
            EXPECT_TRUE(outcome == c.failed || outcome == SliceWrite::Refused) << static_cast<int>(outcome);
            blockFailed = blockFailed || outcome == c.failed;
            ASSERT_EQ(Bytes(), before);
        }
        EXPECT_TRUE(blockFailed) << "some block's operation failed";
    }
}

// A read of a slice that did not get every record the file holds says so (its cells show as 0),
// so the editor does not offer the zeros to be saved: a file cut inside its last units while
// open (cut before, it does not open at all).
TEST_F(CubeSlicesTest, ASliceReadShortOfTheFilesRecordsIsNotWhole) {
    WriteValues(90, 90, 40);
    file.Close();
    const std::size_t size = Bytes().size();
    ASSERT_EQ(file.Open("HZBDATA.03A", test::kCrossUnitData, false), AggValueFile::State::Open);
    const std::filesystem::path host = machine.Host(std::string(test::kCrossUnitData) + "HZBDATA.03A");
    std::filesystem::resize_file(host, size - 90 * 90 * 8 * 3 / 2);  // units 39 and 40 cut
    const CubeShape big{90, 90, 40};
    struct Case {
        CubeView view;
        int index;
        bool whole;
    };
    for (const Case& c : {Case{CubeView::Unit, 0, true}, Case{CubeView::Unit, 38, false}, Case{CubeView::Column, 0, false},
                          Case{CubeView::Row, 5, false}}) {
        bool whole = !c.whole;
        const std::vector<double> slice = ReadCubeSlice(file, c.view, c.index, big, &whole);
        EXPECT_EQ(whole, c.whole) << static_cast<int>(c.view) << " " << c.index;
    }
    // A cut file is not opened to be written: it did not read.
    file.Close();
    const std::string bytes = Bytes();
    EXPECT_EQ(WriteCubeSlice("HZBDATA.03A", test::kCrossUnitData, CubeView::Row, 5, big, std::vector<double>(90 * 40, 1.0)),
              SliceWrite::Unread);
    EXPECT_EQ(Bytes(), bytes);
}

// The editor's save of a column slice rewrites every unit's record of the table: a power cut at
// any step leaves the value file as it was or as the whole save leaves it, and no work file.
TEST_F(CubeSlicesTest, ASaveCutAtAnyStepLeavesTheTableOldOrNew) {
    WriteValues(3, 4, 5);
    file.Close();
    const std::string before = Bytes();
    const std::string path = std::string(test::kCrossUnitData) + "HZBDATA.03A";
    const std::vector<double> column(std::size_t(3 * 5), -2.5);
    test::CrashSweep sweep;
    sweep.reset = [&] { machine.WriteFile(path, before); };
    sweep.run = [&] { (void)WriteCubeSlice("HZBDATA.03A", test::kCrossUnitData, CubeView::Column, 2, shape, column); };
    sweep.files = [&] { return test::FolderBytes(machine, std::string(test::kCrossUnitData)); };
    sweep.folders = {std::string(test::kCrossUnitData)};
    const int cuts = test::RunCrashSweep(sweep);
    EXPECT_GT(cuts, 2);
    std::printf("cube slice save: %d cut points\n", cuts);
}

// The file is held from the read of its records to the commit: another program saving into it
// as the commit starts is refused rather than lost under the slice; one that holds it for
// writing refuses the save, said to be in use, and nothing is written.
TEST_F(CubeSlicesTest, AnotherProgramsSaveMeetsTheFileHeldFromItsReadToTheCommit) {
    const std::string kMarker = "<saved by another program>";
    WriteValues(3, 4, 5);
    file.Close();
    const std::string path = std::string(test::kCrossUnitData) + "HZBDATA.03A";
    const std::filesystem::path host = machine.Host(path);
    const std::vector<double> column(std::size_t(3 * 5), -2.5);
    test::WriterSave save = test::WriterSave::Failed;
    files::SetBeforeCommitHook([&](const std::vector<std::filesystem::path>&) { save = test::SaveAsAnotherProgram(host, kMarker); });
    const SliceWrite written = WriteCubeSlice("HZBDATA.03A", test::kCrossUnitData, CubeView::Column, 2, shape, column);
    files::SetBeforeCommitHook({});
    EXPECT_EQ(written, SliceWrite::Written);
    EXPECT_EQ(save, test::WriterSave::Refused) << "the other program's save would be lost under the slice";
    EXPECT_EQ(Bytes().find(kMarker), std::string::npos);

    const std::string before = Bytes();
    test::OtherProgram other([&] { (void)test::OpenAsWriter(host); });  // kept open until released
    ASSERT_TRUE(other.WaitReady());
    EXPECT_EQ(WriteCubeSlice("HZBDATA.03A", test::kCrossUnitData, CubeView::Column, 1, shape, column), SliceWrite::Held);
    EXPECT_TRUE(files::RefusedAsHeld(path));
    other.Release();
    EXPECT_EQ(Bytes(), before);
}

}  // namespace
}  // namespace qv::sumbrant
