// An enterprise's base table read for printing: headers, foot text and values from its record,
// the code box by the small-header flag, and the tables that are left out (no cells, no
// headers, cells past the record's fields).

#include "printing/unitprint/UnitTablePrint.h"

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "printing/unitsheet/tests/SheetFixture.h"
#include "testing/MachineRoot.h"

namespace orvenda {
namespace {

class UnitTablePrintTest : public qv::test::MachineRootTest {
protected:
    void SetUp() override { unit = test::MakeSampleUnit(); }

    qv::TableParamRecord Params(int table) const {
        qv::r_open directory(qv::kBaseTableDirectory, qv::Context().ParaFolder, qv::kAccessRead);
        qv::TableParamRecord record;
        EXPECT_EQ(qv::ReadTableParams(directory, table, record), 1);
        return record;
    }

    test::SampleUnit unit;
};

TEST_F(UnitTablePrintTest, TheValuesComeFromTheRecordRowByRow) {
    UnitTablePrint print;
    ASSERT_TRUE(print.Read(1, Params(1), unit.record, unit.fields));
    EXPECT_EQ(print.columns.size(), 6U);
    EXPECT_EQ(print.rows.size(), 5U);
    EXPECT_EQ(print.footPath, qv::Context().ParaFolder + "FHBBDS.04A");
    ASSERT_EQ(print.values.size(), 3U);
    EXPECT_DOUBLE_EQ(print.values[0][0], 1234567.89) << "as stored, to the field's decimals";
    EXPECT_DOUBLE_EQ(print.values[1][2], 2.5);
    EXPECT_DOUBLE_EQ(print.values[2][2], 0.0);
    EXPECT_TRUE(print.WithUnitBox());

    // Table B's scaled values; with the small-header flag 'N' no box.
    qv::TableParamRecord b = Params(2);
    b.Type = 'N';
    ASSERT_TRUE(print.Read(2, b, unit.record, unit.fields));
    ASSERT_EQ(print.values.size(), 2U);
    EXPECT_DOUBLE_EQ(print.values[0][1], 12.5);
    EXPECT_FALSE(print.WithUnitBox());
}

TEST_F(UnitTablePrintTest, TablesThatCannotBePrintedAreRefused) {
    UnitTablePrint print;
    qv::TableParamRecord empty = Params(1);
    empty.Columns = 0;
    EXPECT_FALSE(print.Read(1, empty, unit.record, unit.fields));

    qv::TableParamRecord past = Params(2);
    past.Rows = 3;  // one row more than the record holds after table B's first field
    EXPECT_FALSE(print.Read(2, past, unit.record, unit.fields));
    qv::TableParamRecord huge = Params(2);
    huge.Rows = huge.Columns = 32000;
    EXPECT_FALSE(print.Read(2, huge, unit.record, unit.fields));

    EXPECT_TRUE(qv::files::RemoveFile(qv::Context().ParaFolder + "FHBHBT.04B"));
    EXPECT_FALSE(print.Read(2, Params(2), unit.record, unit.fields));
    EXPECT_TRUE(qv::files::RemoveFile(qv::Context().ParaFolder + "FHBZBT.04A"));
    EXPECT_FALSE(print.Read(1, Params(1), unit.record, unit.fields));
}

}  // namespace
}  // namespace orvenda
