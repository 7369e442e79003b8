/*
 * Runs a Python script on the workbook and parses the lines it prints to standard output.
 * ReadXlsxCells first sorts out the two special answers, a missing openpyxl and an error, and then
 * reads tab-separated SHEET and CELL lines. A CELL line belongs to the last SHEET line before it,
 * so the order of the output matters.
 */
#include "testing/XlsxCells.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

extern char** environ;

namespace qv::test {

namespace {

// Turns \t, \n and \r back into control characters; a backslash before another character yields
// that character, and a lone one at the end is kept.
std::string XlsxUnescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

// Empty fields are kept, so the callers can rely on the field count. Splitting comes before
// unescaping, so an escaped tab inside a cell's text does not split it.
std::vector<std::string> XlsxFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

// The script's whole output; empty when it could not be started.
std::string RunXlsxScript(const std::filesystem::path& workbook) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    std::vector<std::string> args = {"/usr/bin/python3", QV_XLSX_CELLS_SCRIPT, workbook.string()};
    std::vector<char*> argv;
    // These pointers refer into `args`, which must not change until the spawn is done.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    if (spawned == 0) {
        char buffer[4096];
        // Reads to the end before waiting for the child, which would otherwise block on a full
        // pipe and never exit. The end comes only because the parent has closed its own write end.
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(out[0]);
    return text;
}

}  // namespace

const XlsxCell* XlsxSheet::At(int column, int row) const {
    for (const XlsxCell& cell : cells) {
        if (cell.row == row && cell.column == column) return &cell;
    }
    return nullptr;
}

XlsxBook ReadXlsxCells(const std::filesystem::path& workbook) {
    XlsxBook book;
    const std::string output = RunXlsxScript(workbook);
    if (output.rfind("NO-OPENPYXL", 0) == 0) {
        book.available = false;
        return book;
    }
    if (output.rfind("ERROR\t", 0) == 0 || output.empty()) {
        // Skips the six characters of "ERROR" and its tab.
        book.error = output.empty() ? "no output from xlsx_cells.py" : XlsxUnescape(output.substr(6));
        return book;
    }
    book.opened = true;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> f = XlsxFields(line);
        if (f[0] == "SHEET" && f.size() == 4) {
            book.sheets.push_back({XlsxUnescape(f[1]), f[2] == "1", f[3] == "1", {}});
        } else if (f[0] == "CELL" && f.size() == 7 && !book.sheets.empty()) {
            XlsxCell cell;
            cell.row = std::stoi(f[1]);
            cell.column = std::stoi(f[2]);
            cell.kind = f[3].empty() ? 0 : f[3][0];
            cell.fontName = XlsxUnescape(f[4]);
            cell.fontSize = std::strtod(f[5].c_str(), nullptr);
            cell.text = XlsxUnescape(f[6]);
            if (cell.kind == 'n') cell.number = std::strtod(cell.text.c_str(), nullptr);
            book.sheets.back().cells.push_back(std::move(cell));
        }
    }
    return book;
}

}  // namespace qv::test
