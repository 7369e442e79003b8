#pragma once
// The messages of the definition pages: a row fault names the first bad row, a disk fault says
// that nothing was written.

#include <string_view>

namespace qv {

// Shows `utf8Format` ("第(%d)行属性错") with the row in an error box; returns the row.
int ShowRowFault(const char* utf8Format, int row);

// "硬盘错误/硬盘没有空间".
void ShowDiskFault();

// "(%s)文件的结构不对" for a file whose records the page cannot take.
void ShowFileStructureFault(std::string_view winPath);

// "<path>读文件错!" for a file whose records could not be read whole (a failing disk): what was
// to be written from them is not written.
void ShowFileReadFault(std::string_view winPath);

// For a file that is there but did not open (`opened`, what r_open::Open returned, 0 or
// negative): its header refused is the structure fault, anything else the read fault.
void ShowFileOpenFault(std::string_view winPath, int opened);

}  // namespace qv
