#pragma once
// The database management form's 数据转出 and 数据转入 without windows: a database of the
// current period written as TEMP\<stem>.ASI, and such a text read back as the database
// <stem>.<yy><p> of the task's current layout, with the questions and messages on the way.

#include <string>
#include <string_view>

#include "tables/dbmanage/DatabaseText.h"

namespace qv {

class Progress;

// The database a text file of TEMP becomes: its stem, a point, the year digits and the period
// letter. Empty when the file's extension is not .ASI (in any case) or the name fails the
// outside-name check.
std::string ImportTargetName(std::string_view textName);

TextRun ExportDatabaseToText(std::string_view database, Progress& progress);
TextRun ImportTextToDatabase(std::string_view textName, Progress& progress);

}  // namespace qv
