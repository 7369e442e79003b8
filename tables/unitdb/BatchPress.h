#pragma once
// One press of 多库审核 or 多库运算: the chosen databases run in turn, each opened by the caller
// (the data collection form shows it as it goes). The computed databases wait in work copies and
// go in place together by one commit when every one went through; the audit report is written
// into a work file and put in place whole at the end of the press.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/store/RecordFileFormat.h"
#include "tables/unitdb/RuleStore.h"

namespace qv {

class Progress;
class r_open;

struct DatabasePress {
    std::vector<std::string> Names;             // databases in DATA (GB2312), in order
    std::span<const FieldDescriptor> Expected;  // the task's layout
    int ExpectedCodeFields = 0;
    std::vector<ChosenTable> Tables;
    // Opens database `name` into Database for its run: 1, or what the open gave when it did not
    // open (0 damaged, negative not read).
    std::function<int(const std::string& name)> Open;
    r_open* Database = nullptr;
    // The progress of one database's run, and its end.
    std::function<Progress&()> RunProgress;
    std::function<void()> EndProgress;
};

// Audits every database into one report: a database that does not open is named in it and the
// next one audited; a run that ends (kRunNothing, said) or is stopped ends the press. The last
// database's result: above kRunNothing the report is there to show.
int AuditDatabases(const DatabasePress& press);

// Computes every database (a protected one passed over), all put in place together; a database
// that does not open or whose run ends leaves every database as it was, named in a message. Every
// database is opened first and held so (Open moved out of Database) until the commit: one that
// does not open, as one another program holds, ends the press before any is computed. The last
// database's result.
int ComputeDatabases(const DatabasePress& press);

}  // namespace qv
