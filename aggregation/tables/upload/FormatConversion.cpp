#include "aggregation/tables/upload/FormatConversion.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/ValueFileFaults.h"
#include "aggregation/tables/upload/ValueText.h"
#include "core/context/TaskContext.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/files/FileInfo.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/WholeFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

std::string ValueTextFileName(char letter, int unit) { return FormatText("QVMS%c%03d.TXT", letter, unit); }

namespace {

// One table read and waiting to be converted.
struct ConversionTable {
    char Letter = 0;
    std::string ValueName;
    AggValueFile Values;  // open to read: a text read back is written into a work copy
    std::vector<double> Cells;
    std::vector<std::int8_t> Decimals;  // to text
    std::string Text;                   // from text
    std::string TextPath;
};

// Every marked fixed table's unit record, decimals and text read before anything is written;
// nullopt after saying which file did not read (the tables' files as they were).
std::optional<std::vector<ConversionTable>> ReadConversionTables(TextDirection direction, int unit,
                                                                 const std::vector<int>& tables, WorkCopies& work) {
    const TaskContext& context = Context();
    const std::string directoryPath = context.ParaFolder + std::string(kAggregationTableDirectory);
    std::vector<ConversionTable> read;
    r_open directory;
    const int opened = directory.Open(kAggregationTableDirectory, context.ParaFolder, kAccessRead);
    if (opened <= 0) {
        if (opened == -ENOENT) return read;
        ShowFileOpenFault(directoryPath, opened);
        return std::nullopt;
    }
    for (int n : tables) {
        const char letter = AggTableLetter(n);
        if (letter == 0 || n > directory.RecordCount()) continue;
        TableParamRecord record;
        if (ReadTableParams(directory, n, record) != 1) {
            // A table of the list is never passed over unsaid.
            ShowFileReadFault(directoryPath);
            return std::nullopt;
        }
        if (record.Type != 'X') continue;
        ConversionTable table;
        table.Letter = letter;
        table.ValueName = AggValueFileName(context.CurrentPeriod, letter);
        if (direction == TextDirection::FromText) {
            // The unit's cells read now go back with the text's: the file is held from this read
            // to the commit, so that another program's save meanwhile is never lost under it.
            if (const DataFileFault fault = KeepForRun(work, context.DataFolder + table.ValueName); !fault.empty()) {
                fault.Show();
                return std::nullopt;
            }
        }
        const AggValueFile::State state = table.Values.Open(table.ValueName, context.DataFolder, false);
        if (state != AggValueFile::State::Open) {
            // Not there: no data to convert. There but unreadable: said.
            if (ShowValueFileFault(table.Values, state, context.DataFolder, table.ValueName)) return std::nullopt;
            continue;
        }
        if (table.Values.Units() < 1) continue;
        table.Cells.resize(static_cast<std::size_t>(table.Values.Cells()));
        if (!table.Values.ReadUnit(unit, table.Cells)) {
            // Zeros in place of the unit's cells would go into the text, or back into the file
            // beside the cells the text gives.
            ShowFileReadFault(context.DataFolder + table.ValueName);
            return std::nullopt;
        }
        table.TextPath = context.DataFolder + ValueTextFileName(letter, unit);
        if (direction == TextDirection::ToText) {
            // The text is held, or claimed where there is none, from now to the commit: another
            // program's save or new file meanwhile is refused there as in use, never written over.
            if (const DataFileFault fault = KeepForRun(work, table.TextPath); !fault.empty()) {
                fault.Show();
                return std::nullopt;
            }
            std::string unread;
            (void)BuildAggCellDecimals(kAggTableKind, n, record, table.Decimals, &unread);
            if (!unread.empty()) {
                ShowFileReadFault(unread);
                return std::nullopt;
            }
            if (table.Decimals.size() != table.Cells.size()) table.Decimals.clear();
        } else if (!files::ReadWholeFile(table.TextPath, table.Text)) {
            // No text for the table: nothing to read back. One there that did not read: said.
            if (!files::FileExists(table.TextPath)) continue;
            ShowFileReadFault(table.TextPath);
            return std::nullopt;
        } else if (const int cut = UnendedValueTextLine(table.Text); cut != 0) {
            // A text cut inside a line may end in a figure short of its last digits: nothing
            // of it is taken.
            ShowCodedMessage(kMsgNone, kMessageError, "%s",
                             (FileDamagedText(table.TextPath) + FormatText(Gb(": 第%d行不完整,没有转换").c_str(), cut)).c_str());
            return std::nullopt;
        }
        read.push_back(std::move(table));
    }
    return read;
}

// The unit's cells read back from the text written into a work copy of the table's value file;
// false after saying why not (the copy's open refusing the file names it as damaged).
bool WriteIntoCopy(ConversionTable& table, int unit, WorkCopies& work, std::string& notWritten) {
    const std::string path = Context().DataFolder + table.ValueName;
    (void)table.Values.Close();  // read only: nothing to write back
    std::string copy;
    switch (work.CopyOf(path, copy)) {
    case WorkCopies::Made::Ready:
        break;
    case WorkCopies::Made::NotWritten:
    case WorkCopies::Made::Held:
        notWritten = path;
        return false;
    case WorkCopies::Made::Missing:
    case WorkCopies::Made::Unread:
        // It read a moment ago: there is no file now, or it did not read.
        ShowFileReadFault(path);
        return false;
    }
    AggValueFile values;
    const AggValueFile::State state = values.Open(copy, "", true);
    if (state != AggValueFile::State::Open) {
        // Opened for writing, a file whose count runs past its end is damaged; one that did
        // not open is the copy's write.
        if (values.NotRead()) {
            notWritten = path;
        } else {
            ShowFileStructureFault(path);
        }
        return false;
    }
    const bool written = values.WriteUnit(unit, table.Cells);
    if (!values.Close() || !written) {
        notWritten = path;
        return false;
    }
    return true;
}

}  // namespace

int RunFormatConversion(TextDirection direction, int unit, const std::vector<int>& tables, int width, Progress& progress) {
    if (tables.empty() || unit < 1) return 0;
    progress.Start(Gb("数据格式转换"), static_cast<int>(tables.size()), false);
    // Every file is written into a work copy; they replace the files together when all are whole,
    // so a conversion that stops part way leaves every text and value file as it was.
    WorkCopies work;
    std::optional<std::vector<ConversionTable>> read = ReadConversionTables(direction, unit, tables, work);
    if (!read) {
        progress.End();
        return -1;
    }
    int converted = 0;
    std::string notWritten;  // the first file whose write failed
    bool stopped = false;    // a write failed, or a copy did not read (said)
    // One step a table: those with nothing to convert at once.
    for (int step = static_cast<int>(read->size()); step < static_cast<int>(tables.size()); ++step) progress.Step();
    for (ConversionTable& table : *read) {
        progress.Step();
        if (direction == TextDirection::ToText) {
            std::string text;
            if (const ValueTextStop stop =
                    FormatValueText(table.Values.Rows(), table.Values.Columns(), table.Cells, table.Decimals, width, text);
                stop.Stopped()) {
                ShowPrompt(kPromptPlain, kMessageError, Gb("(%c)表第%d行第%d列数据超过%d位,没有转换").c_str(), table.Letter,
                           stop.Row, stop.Column, width);
                continue;
            }
            if (!work.Fresh(table.TextPath).WriteWork(text)) {
                notWritten = table.TextPath;
                stopped = true;
                break;
            }
        } else {
            if (const ValueTextStop stop =
                    ParseValueText(table.Text, table.Values.Rows(), table.Values.Columns(), width, table.Cells);
                stop.Stopped()) {
                ShowPrompt(kPromptPlain, kMessageError, Gb("(%c)表第%d行第%d列数据错,没有转换").c_str(), table.Letter,
                           stop.Row, stop.Column);
                continue;
            }
            if (!WriteIntoCopy(table, unit, work, notWritten)) {
                stopped = true;
                break;
            }
        }
        ++converted;
    }
    if (!stopped && !work.Commit()) notWritten = work.FailedTarget();
    progress.End();
    if (stopped || !notWritten.empty()) {
        work.Discard();
        if (!notWritten.empty()) ShowFileWriteFault(notWritten);
        return -1;
    }
    return converted;
}

}  // namespace qv
