// The definition pages that show a file and write it back (a table's formulas, the inter-table
// formulas every table's form shows, the foot text) beside another program of the machine (a
// forked child): what the other program saved between the page's load and its save, in place or
// whole, and its removal of the file, are found by the save, said, and never written over; with
// nothing done meanwhile the page saves, and saves again over its own file.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/defpages/FH_BDSM.h"
#include "core/defpages/FH_GS.h"
#include "core/defpages/MemoryLines.h"
#include "core/defpages/tests/PageFixture.h"
#include "platform/text/Gb2312.h"
#include "testing/OtherProgram.h"

namespace qv {
namespace {

const std::string kMarker = "<saved by another program>";

class PagesAmongProgramsTest : public test::PageFixture {};

TEST_F(PagesAmongProgramsTest, WhatAnotherProgramDidToThePagesFileMeanwhileIsFoundAtTheSaveNeverWrittenOver) {
    // A page loaded over its file, `typed` in its editor; its save (0 when saved).
    struct Page {
        const char* what;
        std::string path;
        std::string stored;  // the file before the load
        std::function<std::function<int()>(MemoryLines& editor)> load;
    };
    const auto formulas = [this](FormulaBlockKind kind, int table, std::vector<std::string> typed) {
        return [this, kind, table, typed](MemoryLines& editor) {
            auto page = std::make_shared<FH_GS>(kind);
            page->Load(table, table == 0 ? TableParamRecord{} : tableA);
            page->Attach(editor);
            editor.SetLines(typed);
            return std::function<int()>([page] { return page->Save(false); });
        };
    };
    const Page pages[] = {
        {"审核公式", Para("FHBRLT.04A"), "A(1,1)>0\r\n\r\n\r\n", formulas(FormulaBlockKind::BaseAudit, 1, {"A(1,1)>=A(2,1)"})},
        {"表间审核公式", Para("FHBRLT.04@"), "A(1,1)>0\r\n\r\n\r\n", formulas(FormulaBlockKind::BaseAudit, 0, {"A(2,1)>0"})},
        {"表底说明", Para("FHBBDS.04A"), "NOTE\r\n",
         [this](MemoryLines& editor) {
             auto page = std::make_shared<FH_BDSM>(DefinitionPageKind::BaseTable);
             page->Load(1, tableA);
             page->Attach(editor);
             editor.SetLines({"ABC"});
             return std::function<int()>([page] { return page->Save(false); });
         }},
    };
    messages.AcceptNotices();
    for (const Page& page : pages) {
        // None: nothing is done meanwhile.
        for (const std::optional<test::OtherChange> other :
             {std::optional<test::OtherChange>{}, {test::OtherChange::SavesInPlace}, {test::OtherChange::SavesWhole},
              {test::OtherChange::Removes}}) {
            SCOPED_TRACE(std::string(page.what) + " " + (other ? std::to_string(static_cast<int>(*other)) : "none"));
            machine.WriteFile(page.path, page.stored);
            messages.Clear();
            MemoryLines editor;
            const std::function<int()> save = page.load(editor);
            if (other) {
                ASSERT_EQ(test::ChangeAsAnotherProgram(*other, page.path, machine.Host(page.path), kMarker),
                          test::WriterSave::Saved);
            }
            const std::string left = Exists(page.path) ? Read(page.path) : "(none)";
            if (!other) {
                EXPECT_EQ(save(), 0);
                EXPECT_NE(Read(page.path), page.stored);
                EXPECT_EQ(save(), 0) << "its own file is the one it saved";
                EXPECT_TRUE(messages.TrimmedTextsUtf8().empty());
                continue;
            }
            EXPECT_NE(save(), 0) << "refused";
            EXPECT_EQ(Exists(page.path) ? Read(page.path) : "(none)", left) << "what the other program left stays";
            const std::string said = *other == test::OtherChange::Removes ? ")显示后已被其它程序删除,没有存盘"
                                                                          : ")显示后已被其它程序改变,没有存盘";
            EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"(" + text::ToUtf8(page.path) + said});
        }
    }
}

}  // namespace
}  // namespace qv
