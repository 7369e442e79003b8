#pragma once
// "修改打印横表头": the shared editor over a program's header page. Orvenda's profile: the
// per-unit header page (500 items), 读文件 and 写文件 through the per-unit source dialog and block
// prompt, coded messages. The aggregation program builds it with its own profile.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "printing/printedits/PrintedHeaderForm.h"

namespace orvenda {

struct PrintedHeaderProfile {
    int itemsPerPage = 12;  // where " 每页栏数" starts
    // The program's header page for a call's `kind`.
    std::function<std::unique_ptr<qv::ColumnHeaderPage>(int kind)> makePage;
    // 读文件: the source dialog over the page's grid; true when items were copied.
    std::function<bool(qv::ColumnHeaderPage& page)> fromSource;
    // 写文件: the page as a block file.
    std::function<void(qv::ColumnHeaderPage& page)> toBlockFile;
    // The program's message box (`style`: 1 stop, 2 information); `gbText` GB2312.
    std::function<void(int style, const std::string& gbText)> say;
};

PrintedHeaderProfile OrvendaHeaderProfile();

class TXGHBT : public qv::PrintedHeaderForm {
public:
    explicit TXGHBT(QWidget* parent = nullptr, PrintedHeaderProfile profile = OrvendaHeaderProfile());

    // `kind`: 20 or 30 from the preview (30 when the first item is a label), 10 from the
    // worksheet. Returns the new count when confirmed, the caller's items then overwritten (at
    // most 500); otherwise the count given, the items untouched.
    int Execute(int kind, int count, std::vector<qv::HeaderColumnItem>& items);

protected:
    std::unique_ptr<qv::ColumnHeaderPage> MakePage(int kind) override;
    bool PageFromSource(qv::ColumnHeaderPage& page) override;
    void PageToBlockFile(qv::ColumnHeaderPage& page) override;
    void Say(int style, const std::string& gbText) override;

private:
    PrintedHeaderProfile profile_;
};

}  // namespace orvenda
