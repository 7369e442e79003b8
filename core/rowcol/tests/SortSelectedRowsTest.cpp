// MS and MJ: the listed records of the editor's record file exchange places by the key column,
// through TEMP\LSDAT.$$$; the other records stay.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/rowcol/THLYS.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

// Checks the MS and MJ row sorts against a real record file under a temporary machine root. SetUp
// writes eight records, each carrying its key and its original row number, so the numbers read
// back by Order show the permutation a sort made. Sort sends a command through PrepareOperation
// first and then SortSelectedRows on the same THLYS, because the second call works from what the
// first one parsed. A result of 1 goes with a reordered file, 0 with an untouched one.
constexpr std::string_view kFolder = "C:\\EDIT\\";
constexpr std::string_view kName = "ROWS.DAT";
constexpr int kLength = 12;  // a double key (column 2) in bytes 1..8, the row's original number in 9..12

class SortSelectedRowsTest : public test::MachineRootTest {
protected:
    // Both folders must exist before a test runs: EDIT for the record file and QV3\TEMP for the
    // work file. The file object goes out of scope here, so each test opens the records anew.
    void SetUp() override {
        std::filesystem::create_directories(machine.Drive('C') / "EDIT");
        std::filesystem::create_directories(machine.Drive('C') / "QV3" / "TEMP");
        r_open file(kName, kModeCreate, kRecordVersion, kTypePlain, kLength, kFolder);
        ASSERT_TRUE(file.IsOpen());
        // Rows 4 and 6 share the key 1, which lets the tests see whether equal keys keep their
        // order.
        const double keys[] = {5, 3, 9, 1, 7, 1, 8, 2};
        for (int i = 0; i < 8; ++i) {
            std::uint8_t record[kLength];
            le::PutDouble(record, keys[i]);
            le::PutInt32(record + 8, i + 1);
            ASSERT_EQ(file.WriteRecord(i + 1, record), kLength);
        }
    }

    // The original row numbers in file order.
    std::vector<int> Order() {
        r_open file(kName, kFolder, kAccessRead);
        std::vector<int> order;
        for (int i = 1; i <= file.RecordCount(); ++i) {
            std::uint8_t record[kLength];
            EXPECT_EQ(file.ReadRecord(i, record), kLength);
            order.push_back(le::GetInt32(record + 8));
        }
        return order;
    }

    // The row count goes to PrepareOperation only, so a test can pass one larger than the file
    // really holds.
    int Sort(std::string command, int rows = 8) {
        THLYS thlys;
        thlys.SetSortAllowed(true);
        std::string output;
        EXPECT_TRUE(thlys.PrepareOperation(command, output, 3, rows, kRowColAssign)) << command;
        r_open file(kName, kFolder, kAccessUpdate);
        return thlys.SortSelectedRows(file, SortKey{1, 8, kFieldDouble});
    }

    bool WorkFileLeft() const {
        return std::filesystem::exists(machine.Drive('C') / "QV3" / "TEMP" / "LSDAT.$$$");
    }
};

TEST_F(SortSelectedRowsTest, AscendingReordersOnlyTheListedRows) {
    ASSERT_EQ(Sort("MS2{3~6}"), 1);
    // Rows 3..6 hold keys 9, 1, 7, 1: ascending 1 (row 4), 1 (row 6), 7 (row 5), 9 (row 3).
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 4, 6, 5, 3, 7, 8}));
    EXPECT_FALSE(WorkFileLeft());
}

TEST_F(SortSelectedRowsTest, DescendingOverTheListInItsOrder) {
    ASSERT_EQ(Sort("MJ2{8,1,2}"), 1);
    // Keys 2, 5, 3 in list order: descending 5 (row 1), 3 (row 2), 2 (row 8) into rows 8, 1, 2.
    EXPECT_EQ(Order(), (std::vector<int>{2, 8, 3, 4, 5, 6, 7, 1}));
    // Without a list all eight rows take part, starting from the order the first sort left: 2, 8,
    // 3, 4, 5, 6, 7, 1.
    ASSERT_EQ(Sort("MJ2"), 1);
    EXPECT_EQ(Order(), (std::vector<int>{3, 7, 5, 1, 2, 8, 4, 6})) << "equal keys keep their order";
}

TEST_F(SortSelectedRowsTest, ListedRowsBeyondTheFileChangeNothing) {
    // With a count of 10 the list 7~10 is accepted at parsing, but records 9 and 10 do not exist,
    // so the sort itself has to refuse.
    EXPECT_EQ(Sort("MS2{7~10}", 10), 0);
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(WorkFileLeft());
}

TEST_F(SortSelectedRowsTest, AKeyOutsideTheRecordChangesNothing) {
    THLYS thlys;
    thlys.SetSortAllowed(true);
    std::string command = "MS2";
    std::string output;
    ASSERT_TRUE(thlys.PrepareOperation(command, output, 3, 8, kRowColAssign));
    r_open file(kName, kFolder, kAccessUpdate);
    // Bytes 9..16 run past the 12-byte record.
    EXPECT_EQ(thlys.SortSelectedRows(file, SortKey{9, 16, kFieldDouble}), 0);
    // Closed by hand because Order opens the same file while this object is still in scope.
    file.Close();
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(SortSelectedRowsTest, OnlySortCommandsSort) {
    THLYS thlys;
    // An assignment is parsed successfully, yet must not be taken for a sort.
    std::string command = "L2=1";
    std::string output;
    ASSERT_TRUE(thlys.PrepareOperation(command, output, 3, 8, kRowColAssign));
    r_open file(kName, kFolder, kAccessUpdate);
    EXPECT_EQ(thlys.SortSelectedRows(file, SortKey{1, 8, kFieldDouble}), 0);
}

}  // namespace
}  // namespace qv
