#pragma once
// A definition form's delete of one table kept as "<directory> + files" in one folder (BT.CSB,
// BT.JBB, BT.DBB): the table's files, listed before the question, and the directory held from
// before it to the commit (DeleteHolds, WorkCopies), so that another program's save meanwhile is
// refused, or, saved whole, stops the delete said in use; a file it makes meanwhile stays. What
// goes after the question is what was listed when it was asked.

#include <string>
#include <string_view>

#include "core/helpers/WorkCopies.h"
#include "core/layout/TableParamRecord.h"
#include "exchange/transfer/DeleteHolds.h"

namespace qv {

class TableWithFilesDelete {
public:
    // Table n of the directory `name` in `folder`, with every file of `filesPattern` there.
    TableWithFilesDelete(std::string_view name, std::string_view folder, int n, std::string_view filesPattern);

    // Before the question. False, nothing held, after "<folder>读文件错!" (the files did not list),
    // "<path>写文件错!" (another program holds the directory), a file's "(…)不能删除" (in use,
    // or its hold did not read), or, where `shown` (record n as the form showed it) is given and
    // another program saved it since, "(<path>)显示后已被其它程序改变,没有存盘".
    [[nodiscard]] bool Hold(const TableParamRecord* shown = nullptr);
    // After it: the files and table n's record go as one commit (RemoveTableWithFiles). False,
    // nothing changed, after its message.
    [[nodiscard]] bool Run();

private:
    std::string name_;
    std::string folder_;
    int n_;
    std::string pattern_;
    DeleteHolds files_;  // before work_: its holds outlive the run's
    WorkCopies work_;
    bool holdsTable_ = false;
};

}  // namespace qv
