#pragma once
// The audit report SHERR.PRN: GB2312 lines ending in CR LF, one section per audited database,
// which the error-list window shows and the caller deletes after (Remove). Each program keeps its
// report in a folder of its own in TEMP, so that no other program's audit (another Orvenda, a
// Sumbrant) writes over or removes the report this one shows and prints:
//
//   ================================================================================   (80 '=')
//     分户数据审核 (<name>: <n>户[ 选择<m>户])[<y>年<m>月<d>日 <hh>:<mm>]
//   --------------------------------------------------------------------------------   (80 '-')
//   <code> <name>                                  once per unit with failures
//       <title>: <message>     or     表间: <message>
//   <values line>
//   --------------------------------------------------------------------------------
//       <title>: 第<k>条公式不能计算(<n>户)        per rule that could not be evaluated
//     用户终止  |  <name>: <n>户有错  |  全部正确
//   ================================================================================
//
// A further database of the same run is appended after four empty lines. The report of a run is
// written into a work file beside it and put in place whole at the end (Close): a run cut part
// way leaves the old report or none, never one without its end.
//
// A code library's audit writes the same frame with four empty lines before its first '=' line,
// the heading "  企业代码审核 (<name>: <n>户)[...]", rule lines of four blanks and the message,
// a values line always (five blanks and the values) and "     <field>=<value> 不符合枚举范围"
// for a code outside its field's meanings.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace qv::files {
class ReplaceFile;
}

namespace qv {

inline constexpr std::string_view kAuditReportName = "SHERR.PRN";

class AuditReportFile {
public:
    AuditReportFile();
    ~AuditReportFile();  // a report not closed is dropped: the old one stays
    AuditReportFile(const AuditReportFile&) = delete;
    AuditReportFile& operator=(const AuditReportFile&) = delete;

    // Starts the run's report in a work file beside this program's SHERR.PRN: empty (`first`)
    // or holding the report there now, to append to. True at once when it is open. False when
    // it cannot be made.
    [[nodiscard]] bool Open(bool first);
    // This program's report, TEMP\<its own folder>\SHERR.PRN, as the window reads it and a
    // message names it; Folder() is that folder, ending in '\'.
    static std::string Path();
    static std::string Folder();
    // Makes that folder (a work folder's name drawn from the process: swept once the program
    // ended); false when it is not there. Open makes it; another writer of the report calls it.
    [[nodiscard]] static bool MakeFolder();
    // Removes the report with its folder, once it was shown or when a run leaves none; true
    // when both are gone.
    static bool Remove();
    bool IsOpen() const { return fd_ >= 0; }
    // The section's separator and heading; `marked` below 0 for a run over every unit. The date
    // and time come from the one clock.
    void BeginDatabase(std::string_view database, std::int64_t units, std::int64_t marked);
    void BeginCodeLibrary(std::string_view library, std::int64_t units);
    void Unit(std::string_view code, std::string_view name);
    // A failing rule of a table (title) or of the inter-table rules (empty title).
    void Rule(std::string_view title, std::string_view message);
    void Values(std::string_view line);
    // A failing code audit rule (no table title) and a code outside its enumeration.
    void CodeRule(std::string_view message);
    void OutOfRange(std::string_view field, std::string_view value);
    // The rule separator before the closing lines.
    void EndUnits();
    void NotEvaluated(std::string_view title, int rule, std::int64_t units);
    void Stopped();
    void Summary(std::string_view database, std::int64_t failingUnits);
    void AllCorrect();
    void EndDatabase();
    // A chosen database that did not open, `fault` saying why and naming it (FileOpenFaultText):
    // a section of its own.
    void NotOpened(std::string_view fault);
    // The section begun last is cut off (its run ended without an outcome to report).
    void DropDatabase();
    // Writes what is pending; false when a write failed since the last call.
    [[nodiscard]] bool Written();
    // Puts the report in place of SHERR.PRN, flushed (a write that failed is told by
    // Written, called first); a report left empty by DropDatabase removes the old one instead.
    // False when it did not go in place: the old report stays.
    [[nodiscard]] bool Close();
    // Drops the report unplaced: SHERR.PRN stays as it was.
    void Discard();

private:
    void Line(std::string_view text);
    void Parts(std::initializer_list<std::string_view> parts);
    void Flush();
    void Separator(bool firstOfRun);
    void Heading(std::string head);

    std::unique_ptr<files::ReplaceFile> work_;
    int fd_ = -1;
    std::int64_t size_ = 0;          // bytes written into the work file
    std::int64_t sectionStart_ = 0;  // where the section begun last starts
    bool sectionFirst_ = true;       // it was the first of the file
    std::string pending_;  // lines not yet written
    bool first_ = true;  // the next section is the first of the file
    bool failed_ = false;
};

}  // namespace qv
