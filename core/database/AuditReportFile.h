#pragma once
// The audit report TEMP\SHERR.PRN: GB2312 lines ending in CR LF, one section per audited
// database, which the error-list window shows and the caller deletes after:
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
// A further database of the same run is appended after four empty lines.
//
// A code library's audit writes the same frame with four empty lines before its first '=' line,
// the heading "  企业代码审核 (<name>: <n>户)[...]", rule lines of four blanks and the message,
// a values line always (five blanks and the values) and "     <field>=<value> 不符合枚举范围"
// for a code outside its field's meanings.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/store/r_fopen.h"

namespace qv {

inline constexpr std::string_view kAuditReportName = "SHERR.PRN";

class AuditReportFile {
public:
    // Creates the report anew (`first`) or opens it for appending, in the install root's TEMP
    // folder. False when it cannot be opened.
    [[nodiscard]] bool Open(bool first);
    // TEMP\SHERR.PRN as a message names it.
    static std::string Path();
    bool IsOpen() const { return file_.IsOpen(); }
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
    // Closes the file; false when any write failed.
    bool Close();

private:
    void Line(std::string_view text);
    void Parts(std::initializer_list<std::string_view> parts);
    void Flush();
    void Separator(bool firstOfRun);
    void Heading(std::string head);

    r_fopen file_;
    std::string pending_;  // lines not yet written
    bool first_ = true;  // the next section is the first of the file
    bool failed_ = false;
};

}  // namespace qv
