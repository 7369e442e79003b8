// The running-unit editor driven offscreen: what it opens with and its direction button, a save
// that drops the empty last row and clears every order, twin codes refused with the old list
// kept, the question on leaving, 写文件 through the block prompt, 打印 to a PDF, a failing
// disk that keeps the old list and the grid's changes, and a list that did not read kept from
// every save.

#include "aggregation/core/unitforms/TSET_YXDW.h"

#include <functional>

#include <QtWidgets/QToolButton>

#include "aggregation/core/print/SumbrantParameterPrint.h"
#include "aggregation/core/unitforms/tests/UnitFormsFixture.h"
#include "controls/lists/DirectionArrow.h"
#include "core/blocks/BlockFile.h"
#include "core/messages/CodedMessage.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "testing/PdfText.h"

namespace qv::sumbrant {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Edit shows the form by ShowModal rather than ShowRunningUnits, so FormShow does the loading and
// the editor opens even over a list that does not read. The helpers stand in for the person: Type
// fills a row, Shows compares the arrow's picture.
class TSET_YXDWTest : public test::UnitFormsTest {
protected:
    // Runs the editor with `script`; the script leaves it open or closes it.
    void Edit(const std::function<void(TSET_YXDW&)>& script) {
        dialogs.OnForm("TSET_YXDW", [&](ui::TForm& f) {
            auto& editor = dynamic_cast<TSET_YXDW&>(f);
            script(editor);
            // A script may leave the form open. Clearing the modified flag first keeps the close
            // from asking a question for which no answer was prepared.
            if (editor.isVisible()) {
                editor.SzTable->SetMyModify(false);
                editor.Close();
            }
        });
        ui::NewForm<TSET_YXDW>()->ShowModal();
    }
    static void Type(TSET_YXDW& e, int row, std::string_view utf8Name, std::string_view code) {
        // Row 0 is the header, so typing into row n needs n + 1 rows.
        if (e.SzTable->RowCount() <= row) e.SzTable->SetRowCount(row + 1);
        e.SzTable->SetCells(0, row, std::to_string(row));
        e.SzTable->SetCells(1, row, Gb(utf8Name));
        e.SzTable->SetCells(2, row, std::string(code));
        // Set by hand, so that the entry counts as the person's change for the question on
        // leaving.
        e.SzTable->SetMyModify(true);
    }
    static bool Shows(const QToolButton& arrow, T_NextCell direction) {
        // Compares the drawn pixels, since both icons are built separately and have no common
        // identity to compare.
        return arrow.icon().pixmap(16, 16).toImage() == DirectionGlyph(direction).pixmap(16, 16).toImage();
    }
};

TEST_F(TSET_YXDWTest, OpensWithOneEmptyRowWithoutAListAndTurnsItsDirectionInFourSteps) {
    Edit([&](TSET_YXDW& e) {
        EXPECT_EQ(e.Caption(), Gb("运行单位设置"));
        EXPECT_EQ(e.HelpContext(), 26400);
        EXPECT_EQ(GridRows(*e.SzTable), (std::vector<std::vector<std::string>>{{"1", "", ""}}));
        EXPECT_EQ(Utf8(e.SzTable->GetCells(1, 0)), "  名    称");
        EXPECT_EQ(e.SzTable->FileName, "C:\\QV3\\TEMP\\HXC.@@@");
        EXPECT_TRUE(e.SzTable->AutoEditNextCell);
        EXPECT_EQ(e.SzTable->NextCellEdit, nc_rightdown);
        EXPECT_TRUE(Shows(*e.Arrow, nc_rightdown));
        // Opening has already turned the direction once, to nc_rightdown; four clicks go round and
        // end there again.
        const T_NextCell turns[] = {nc_downright, nc_leftup, nc_upleft, nc_rightdown};
        for (const T_NextCell expected : turns) {
            test::Click(e, "Arrow");
            EXPECT_EQ(e.SzTable->NextCellEdit, expected);
            EXPECT_TRUE(Shows(*e.Arrow, expected));
        }
        // A row the grid appends gets its number.
        e.SzTable->SetRowCount(3);
        // Calls the handler directly, as the grid would for a row it appends, because SetRowCount
        // alone is not what numbers the row.
        e.SzTable->OnAddRow(2);
        EXPECT_EQ(e.SzTable->GetCells(0, 2), "2");
    });

    StoreUnits({Unit("第一机械厂[停产]", "001", 2), Unit("东风化工厂", "")});
    Edit([&](TSET_YXDW& e) {
        EXPECT_EQ(GridRows(*e.SzTable), (std::vector<std::vector<std::string>>{{"1", "第一机械厂[停产]", "001"},
                                                                            {"2", "东风化工厂", ""}}));
        EXPECT_FALSE(e.SzTable->MyModify());
    });
    EXPECT_THAT(Said(), IsEmpty());
}

// The old order 4 is gone because the grid carries no orders. The code typed as 0 02 is stored as
// 002, without its space, and the last row counts as empty although its code is a blank. Its
// removal takes the grid from 5 rows to 4 and moves the current row from 4 to 3.
TEST_F(TSET_YXDWTest, SavingStoresNamesAndCodesClearsOrdersAndDropsTheEmptyLastRow) {
    StoreUnits({Unit("旧单位", "OLD", 4)});
    Edit([&](TSET_YXDW& e) {
        Type(e, 1, "第一机械厂", "001");
        Type(e, 2, "第二纺织厂[停产]", "0 02");
        Type(e, 3, "东风%d化工厂", "003");
        Type(e, 4, "", " ");
        e.SzTable->SetRow(4);
        test::Click(e, "Save");
        EXPECT_FALSE(e.SzTable->MyModify());
        EXPECT_EQ(e.SzTable->RowCount(), 4) << "the empty last row is gone";
        EXPECT_EQ(e.SzTable->Row(), 3);
        e.Close();
    });
    EXPECT_EQ(StoredUnits(), (std::vector{Unit("第一机械厂", "001"), Unit("第二纺织厂[停产]", "002"),
                                          Unit("东风%d化工厂", "003")}));
    EXPECT_THAT(Said(), IsEmpty());

    // The single empty row stores as no list.
    Edit([&](TSET_YXDW& e) {
        // Cuts the grid to the header and one data row, which Type then empties; saving that
        // removes the file instead of writing a list of no units.
        e.SzTable->SetRowCount(2);
        Type(e, 1, "", "");
        EXPECT_EQ(e.SaveRunningUnits(), kAnswerYes);
    });
    EXPECT_FALSE(std::filesystem::exists(Host(list)));
    Edit([&](TSET_YXDW& e) { EXPECT_EQ(GridRows(*e.SzTable), (std::vector<std::vector<std::string>>{{"1", "", ""}})); });
}

// The codes differ only by a space, and since spaces do not count they are twins. The refusal has
// to leave three things alone: the file's bytes, the modified flag and the open form.
TEST_F(TSET_YXDWTest, TwinCodesAreRefusedAndTheEditorStaysOpenWithItsChanges) {
    StoreUnits(Numbered(2));
    const std::string old = FileBytes(list);
    Edit([&](TSET_YXDW& e) {
        Type(e, 1, "甲", "A 01");
        Type(e, 2, "乙", "A01");
        test::Click(e, "Save");
        EXPECT_TRUE(e.SzTable->MyModify());
        EXPECT_TRUE(e.isVisible());
    });
    EXPECT_THAT(Said(), ElementsAre("第1、2运行单位编码相同"));
    EXPECT_EQ(FileBytes(list), old);
}

TEST_F(TSET_YXDWTest, LeavingAChangedListAsksWhetherToSave) {
    // The stored count tells whether a save went in: 2 is the old list, 3 the typed one. Only a
    // yes with distinct codes reaches 3; with twins the yes brings a second message and the form
    // stays open, as after a cancel.
    const struct {
        const char* what;
        int answer;
        std::string code2;
        bool closes;
        std::vector<std::string> said;
        std::size_t stored;
    } cases[] = {
        {"cancel", ui::mrCancel, "B", false, {"数据被修改,是否存盘?"}, 2},
        {"no", ui::mrNo, "B", true, {"数据被修改,是否存盘?"}, 2},
        {"yes", ui::mrYes, "B", true, {"数据被修改,是否存盘?"}, 3},
        {"yes with twins", ui::mrYes, "A", false, {"数据被修改,是否存盘?", "第1、2运行单位编码相同"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages pile up over the cases, so each one compares only those said after this count.
        const std::size_t shown = dialogs.Messages().size();
        StoreUnits(Numbered(2));
        Edit([&](TSET_YXDW& e) {
            Type(e, 1, "甲", "A");
            Type(e, 2, "乙", c.code2);
            Type(e, 3, "丙", "C");
            // Prepared before the key press, because Escape runs the question to its end before
            // PressOnForm returns.
            dialogs.Answer(c.answer);
            test::PressOnForm(e, Qt::Key_Escape);
            EXPECT_EQ(!e.isVisible(), c.closes);
        });
        EXPECT_EQ(SaidSince(shown), c.said);
        EXPECT_EQ(StoredUnits().size(), c.stored);
    }
}

// Escape leaves the editor at once: straight away with nothing changed, through the save question
// after an entry typed, whether entered (the next cell open for typing) or still in its cell.
TEST_F(TSET_YXDWTest, EscapeClosesAtOnceAskingFirstAboutATypedEntry) {
    StoreUnits(Numbered(2));
    for (const std::string typed : {"", "55\r", "55\r7", "55"}) {
        SCOPED_TRACE(typed);
        Edit([&](TSET_YXDW& e) {
            // With nothing typed no question is expected, hence mrNone; otherwise the answer is
            // no, so the stored list must still have its two units at the end.
            const test::EscapeOutcome outcome =
                test::EscapeAfterTyping(dialogs, e, typed, typed.empty() ? ui::mrNone : ui::mrNo);
            EXPECT_TRUE(outcome.closed) << "the first Escape";
            EXPECT_EQ(outcome.messages,
                      typed.empty() ? std::vector<std::string>{} : std::vector<std::string>{"数据被修改,是否存盘?"});
        });
    }
    EXPECT_EQ(StoredUnits().size(), 2U);
}

// The typed name U1,2,3 means file U1 with records 2 to 3, so of the three units only the second
// and third arrive, as records 1 and 2 of the block.
TEST_F(TSET_YXDWTest, WriteFileKeepsTheChosenRecordsAsAUnitBlock) {
    Edit([&](TSET_YXDW& e) {
        Type(e, 1, "甲", "A");
        Type(e, 2, "乙", "B");
        Type(e, 3, "丙", "C");
        Type(e, 4, "", "");
        // The script for the name prompt is registered before the click, since the prompt opens
        // and closes within it.
        dialogs.OnForm("TGET_FILE_NAME", [](ui::TForm& f) {
            EXPECT_EQ(f.Caption(), Gb("写临时文件"));
            test::SetText(f, "Edit", "U1,2,3");
            test::Click(f, "OK");
        });
        test::Click(e, "WriteFile");
        // Five rows before, the header and four typed ones; the empty fourth was dropped from the
        // grid as well as from the block.
        EXPECT_EQ(e.SzTable->RowCount(), 4);
    });
    r_open block("U1.BLK", "C:\\QV3\\TEMP\\", kAccessRead);
    ASSERT_TRUE(block.IsOpen());
    EXPECT_EQ(block.GetUserInt(kBlockKindUserInt), 11);
    EXPECT_EQ(block.RecordLength(), 52);
    ASSERT_EQ(block.RecordCount(), 2);
    std::uint8_t bytes[kRunningUnitRecordLength];
    ASSERT_EQ(block.ReadRecord(1, bytes), kRunningUnitRecordLength);
    EXPECT_EQ(RunningUnitRecord::Decode(bytes), Unit("乙", "B"));
    ASSERT_EQ(block.ReadRecord(2, bytes), kRunningUnitRecordLength);
    EXPECT_EQ(RunningUnitRecord::Decode(bytes), Unit("丙", "C"));
    // The work block is gone once the named block has been written.
    EXPECT_FALSE(std::filesystem::exists(Host("C:\\QV3\\TEMP\\LSWJ")));

    // A list of one empty row writes no block and asks for no name.
    Edit([&](TSET_YXDW& e) { test::Click(e, "WriteFile"); });
    EXPECT_FALSE(std::filesystem::exists(Host("C:\\QV3\\TEMP\\LSWJ")));
}

TEST_F(TSET_YXDWTest, PrintShowsTheGridsUnitsUnderTheirTitle) {
    Edit([&](TSET_YXDW& e) {
        Type(e, 1, "第一机械厂", "001");
        Type(e, 2, "东风化工厂", "002");
        // The preview opens inside the editor's own script, so its script has to be in place
        // before the click. Its OK produces the PDF that is read once the editor has closed.
        dialogs.OnForm("TCSPreForm", [](ui::TForm& f) {
            dynamic_cast<TCSPreForm&>(f).OKClick();
            f.Close();
        });
        test::Click(e, "Printfile");
    });
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("汇总运行单位"), std::string::npos);
    EXPECT_LT(text.find("第一机械厂"), text.find("东风化工厂"));
    EXPECT_NE(text.find("002"), std::string::npos);
}

// Fails the first write of a save, then the second, and so on until a save no longer reaches the
// nth one; then the same for syncs and renames. Each step of storing the list is thus broken once,
// and a save that answers cancel must leave the old bytes in the file and the changes in the grid.
TEST_F(TSET_YXDWTest, AFailingDiskKeepsTheOldListAndTheGridsChanges) {
    StoreUnits(Numbered(2));
    const std::string old = FileBytes(list);
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            const std::size_t shown = dialogs.Messages().size();
            // Puts the two units back before each round, since a save that went in despite the
            // fault has stored three.
            ASSERT_TRUE(WriteRunningUnitFile(para, Numbered(2)));
            bool fired = false;
            int answer = 0;
            Edit([&](TSET_YXDW& e) {
                Type(e, 3, "丙", "C");
                // Cleared inside the script, so that the count starts at the save and not at the
                // file work done while the form opened.
                files::FaultInjector::Clear();
                files::FaultInjector::FailNth(op, nth);
                answer = e.SaveRunningUnits();
                // Read before the Clear below, which resets the count. Fewer operations than nth
                // mean that the fault was never reached.
                fired = files::FaultInjector::Count(op) >= nth;
                files::FaultInjector::Clear();
                if (answer == kAnswerCancel) EXPECT_TRUE(e.SzTable->MyModify());
            });
            if (!fired) break;
            SCOPED_TRACE(static_cast<int>(op) * 100 + nth);
            // The fault struck, yet the save still succeeded, so there is no message or old list
            // to look for.
            if (answer == kAnswerYes) continue;
            EXPECT_THAT(SaidSince(shown), ElementsAre(para + "YXDW.QVH写文件错!"));
            EXPECT_EQ(FileBytes(list), old);
        }
    }
}

// Each case is tried twice, from the menu, where no form may open, and by showing the form
// directly, where it stands empty and refuses to save. The file must keep its spoiled bytes
// through both.
TEST_F(TSET_YXDWTest, AListThatDidNotReadIsSaidAndNoSaveReplacesOrRemovesIt) {
    const std::string damaged = "(" + list + ")文件已损坏";
    const struct {
        const char* what;
        // Works on the stored bytes of two 52-byte records. The first case keeps the header, one
        // whole record and 26 bytes of the second, half of it; the last leaves the file intact and
        // lets the open fail instead.
        std::function<void(std::string&)> spoil;  // the file's bytes
        bool failOpen;
        std::string said;
    } cases[] = {
        {"cut in its second record", [](std::string& b) { b.resize(kRecordHeaderSize + 52 + 26); }, false, damaged},
        {"signature overwritten", [](std::string& b) { b[2] = static_cast<char>(~b[2]); }, false, damaged},
        {"record length 65535", [](std::string& b) { b[17] = b[18] = '\xff'; }, false, damaged},
        {"record count 65535", [](std::string& b) { b[13] = b[14] = '\xff'; }, false, damaged},
        {"not a record file", [](std::string& b) { b = "V1.0"; }, false, damaged},
        {"an open that fails", [](std::string&) {}, true, list + "读文件错!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreUnits(Numbered(2));
        // Spoiled in memory and written back; the same bytes are then what the file is compared
        // with after every attempt.
        std::string bytes = FileBytes(list);
        c.spoil(bytes);
        machine.WriteFile(list, bytes);
        // From the menu no form opens over it: an empty list would look like no units.
        const std::size_t forms = dialogs.Forms().size();
        std::size_t shown = dialogs.Messages().size();
        if (c.failOpen) files::FaultInjector::FailNth(files::FileOp::Open, 1, true);
        ui::NewForm<TSET_YXDW>()->ShowRunningUnits();
        files::FaultInjector::Clear();
        EXPECT_EQ(dialogs.Forms().size(), forms);
        EXPECT_THAT(SaidSince(shown), ElementsAre(c.said));
        EXPECT_EQ(FileBytes(list), bytes);
        // Shown all the same (a layout walk shows every form), it refuses every save.
        shown = dialogs.Messages().size();
        if (c.failOpen) files::FaultInjector::FailNth(files::FileOp::Open, 1, true);
        Edit([&](TSET_YXDW& e) {
            // The fault has done its work in FormShow. With it cleared, the refusals below come
            // from the message the form kept, not from the disk failing again.
            files::FaultInjector::Clear();
            EXPECT_EQ(GridRows(*e.SzTable), (std::vector<std::vector<std::string>>{{"1", "", ""}}));
            // The one empty row would remove the list; a typed one would replace it.
            test::Click(e, "Save");
            Type(e, 1, "甲", "A");
            EXPECT_EQ(e.SaveRunningUnits(), kAnswerCancel);
            EXPECT_TRUE(e.SzTable->MyModify());
        });
        files::FaultInjector::Clear();
        // Said three times: once as the form opens, once for the click on Save and once for the
        // direct SaveRunningUnits.
        EXPECT_THAT(SaidSince(shown), ElementsAre(c.said, c.said, c.said));
        EXPECT_EQ(FileBytes(list), bytes);
    }
}

}  // namespace
}  // namespace qv::sumbrant
