#pragma once
// What Sumbrant's print tests share: an aggregation task made current (year 2004, month 3) with
// its PARA and DATA folders, the one printer printing into a PDF of the machine root, and the
// header items and record files the tables are made of.

#include <filesystem>
#include <string>
#include <vector>

#include <QtPrintSupport/QPrinter>

#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "testing/FormTest.h"
#include "testing/PdfText.h"
#include "testing/UnitTaskBuilder.h"

namespace qv::test {

class SumbrantPrintTest : public FormTest {
protected:
    void SetUp() override {
        TaskContext& c = Context();
        c.CurrentYearText = "2004";
        c.CurrentPeriod = 3;
        c.ParaFolder = "C:\\T1.QH3\\PARA\\";
        c.DataFolder = "C:\\T1.QH3\\DATA\\";
        std::filesystem::create_directories(machine.Host(c.ParaFolder));
        std::filesystem::create_directories(machine.Host(c.DataFolder));
        std::filesystem::create_directories(machine.Host(c.TempFolder));
        pdf = machine.Root() / "print.pdf";
        qv::print::PrintIntoFile(print::SharedPrinter(), pdf);
        print::SharedPrinter().setPageOrientation(QPageLayout::Portrait);
    }

    // The words of page `page` (from 1) that begin with `prefix`, in reading order.
    std::vector<std::string> WordsOn(int page, const std::string& utf8Prefix) const {
        std::vector<std::string> words;
        for (const PdfWord& word : PdfWords(pdf)) {
            if (word.page == page && word.text.rfind(utf8Prefix, 0) == 0) words.push_back(word.text);
        }
        return words;
    }

    std::filesystem::path pdf;
};

}  // namespace qv::test
