#pragma once
// 数据格式转换 without windows: one running unit's fixed tables of the current period written to
// or read from the text files DATA\QVMS<T><nnn>.TXT (ValueText's lines). The form collects the
// unit, the tables and the field width and shows the progress; the work and its messages are
// here.

#include <string>
#include <vector>

namespace qv {

class Progress;

enum class TextDirection { ToText = 0, FromText = 1 };

// "QVMS%c%03d.TXT" of the table letter and the unit.
std::string ValueTextFileName(char letter, int unit);

// Converts unit `unit`'s `tables` (numbers of BT.HZB, fixed tables only) of the current period's
// value files. A table without a value file, one without records, or (from text) without a text
// file is passed over silently. To text: the file is replaced only when written whole; a value
// wider than the field leaves the table's text as it was, with a message naming the row and
// column. From text: a field that is not a number leaves the unit's values as they were, with a
// message naming the row and column; cells the text does not give keep their values. Progress
// "数据格式转换" of one step a table, ended on every way out. The tables converted; -1 when
// BT.HZB, a value file, a header or a text that is there did not read or was cut inside a line
// ("(<file>)文件已损坏: 第n行不完整"), or a file could not be
// written ("<file>写文件错!"), said, naming it: every table is read before the first is written
// and the files are written in work copies put in place together, so nothing is written then.
int RunFormatConversion(TextDirection direction, int unit, const std::vector<int>& tables, int width, Progress& progress);

}  // namespace qv
