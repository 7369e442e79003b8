#pragma once
// The messages of the definition pages: a row fault names the first bad row, a disk fault says
// that nothing was written.

#include <string>
#include <string_view>

#include "platform/files/FileInfo.h"

namespace qv {

// Shows `utf8Format` ("第(%d)行属性错") with the row in an error box; returns the row.
int ShowRowFault(const char* utf8Format, int row);

// "硬盘错误/硬盘没有空间".
void ShowDiskFault();

// The two things a file can be that every reader says alike, naming the file: it did not read
// ("<path>读文件错!", a failing disk, a refused open: the file may be sound, so nothing tells the
// user to delete it; one another program holds is said in use), or it is damaged ("(<path>)文件已损坏":
// cut, its header or records not what they should be). The texts alone, for a report or a
// caller's own box; a folder whose files the last hold of this thread could not all open is said
// as that (files::StoppedByOpenFileLimit):
std::string FileReadFaultText(std::string_view winPath);
std::string FileDamagedText(std::string_view winPath);
// A file refused because another program holds it (files::RefusedAsHeld), as FileReadFaultText
// says it: "<path>正被其它程序使用,不能读!"; where that program is one of another machine (its
// claim stays until a program there finds it ended), naming that machine as
// ClaimOfAnotherMachineText does (as FileInUseText does too).
std::string FileInUseReadText(std::string_view winPath);
// What follows the files (or the file) a claim of a program of `machine` refuses, where nothing
// here can tell whether that program runs: "正被另一台计算机(<machine>)上的程序写盘,…".
std::string ClaimOfAnotherMachineText(std::string_view machine);
// The words of every refusal of a file as in use: "<named>正被其它程序使用<words>" (`named` as
// the person knows the file, `words` GB2312, what was not done); where it is refused by a claim of
// a program of another machine (files::UnknownClaimerOf `winPath`), followed by
// "它" + ClaimOfAnotherMachineText, after a comma unless `words` end in one or in '!'.
std::string InUseText(std::string_view named, std::string_view winPath, std::string_view words = {});
// A file a form holds from its load to its saves that another program holds for writing, so
// that the form does not open over it: "<path>正被其它程序使用,不能打开!" (InUseText's words).
// Nothing was to be written yet, so nothing says that it was not.
std::string FileInUseOpenText(std::string_view winPath);
// FileInUseOpenText in an error box.
void ShowFileInUseAtOpen(std::string_view winPath);
// For a file that did not open (`opened`, what r_open::Open returned, 0 or negative): its
// header refused is damage, one not there "<path>不存在", anything else a read that failed.
std::string FileOpenFaultText(std::string_view winPath, int opened);

// The damaged file's message, for a file whose records the page cannot take.
void ShowFileStructureFault(std::string_view winPath);

// The read fault's message, for a file whose records could not be read whole (a failing disk):
// what was to be written from them is not written.
void ShowFileReadFault(std::string_view winPath);

// A file the operation writes (or its work copy beside it) that could not be made or written:
// "<path>写文件错!", naming the target the person knows, never its work copy's passing name;
// FileInUseText when the last refusal of this thread was another program holding it.
std::string FileWriteFaultText(std::string_view winPath);
// A file another program holds open, so that nothing was written over it:
// "<path>正被其它程序使用,没有写入!".
std::string FileInUseText(std::string_view winPath);
// FileInUseText in an error box when the last refusal of this thread (a commit, a run's hold) was
// another program holding `winPath`; false, nothing shown, otherwise (the caller says its own).
bool ShowIfInUse(std::string_view winPath);
void ShowFileWriteFault(std::string_view winPath);
// After a commit of `winPath` (Windows) that failed: FileInUseText when another program's hold
// refused it (ShowIfInUse), else `said` (GB2312), the caller's own words, in an error box.
void ShowNotWritten(std::string_view winPath, const std::string& said);
// ShowNotWritten of database `name` in `folder`: "(<name>)数据库写盘失败,数据库未改变".
void ShowDatabaseNotWritten(std::string_view folder, std::string_view name);

// A claim of a file to be made that could not be put in place: the claims folder where every
// program looks before it makes a file, and why (`error`, an errno): "<folder>写文件错!(<why>)".
std::string ClaimNotWrittenText(int error);

// FileOpenFaultText in an error box.
void ShowFileOpenFault(std::string_view winPath, int opened);

// The look-up of a file an operation would make or write over, one that failed said as a read
// that failed (ShowFileReadFault): such a file is neither taken for none (and written over
// unasked) nor asked about as if it were there.
files::PathLookup LookUpOrSay(std::string_view winPath);

}  // namespace qv
