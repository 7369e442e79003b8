#include "aggregation/tables/upload/FormatConversion.h"

#include <cstdint>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/upload/ValueText.h"
#include "core/context/TaskContext.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/WholeFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

std::string ValueTextFileName(char letter, int unit) { return FormatText("QVMS%c%03d.TXT", letter, unit); }

int RunFormatConversion(TextDirection direction, int unit, const std::vector<int>& tables, int width, Progress& progress) {
    if (tables.empty() || unit < 1) return 0;
    const TaskContext& context = Context();
    progress.Start(Gb("数据格式转换"), static_cast<int>(tables.size()), false);
    int converted = 0;
    r_open directory(kAggregationTableDirectory, context.ParaFolder, kAccessRead);
    for (int n : tables) {
        progress.Step();
        const char letter = AggTableLetter(n);
        TableParamRecord record;
        if (letter == 0 || !directory.IsOpen() || ReadTableParams(directory, n, record) != 1 || record.Type != 'X') continue;
        AggValueFile values;
        if (values.Open(AggValueFileName(context.CurrentPeriod, letter), context.DataFolder, true) != AggValueFile::State::Open ||
            values.Units() < 1) {
            continue;
        }
        std::vector<double> cells(static_cast<std::size_t>(values.Cells()));
        if (!values.ReadUnit(unit, cells)) {
            // Zeros in place of the unit's cells would go into the text, or back into the file
            // beside the cells the text gives.
            ShowFileReadFault(context.DataFolder + AggValueFileName(context.CurrentPeriod, letter));
            continue;
        }
        const std::string textPath = context.DataFolder + ValueTextFileName(letter, unit);
        if (direction == TextDirection::ToText) {
            std::vector<std::int8_t> decimals;
            BuildAggCellDecimals(kAggTableKind, n, record, decimals);
            if (decimals.size() != cells.size()) decimals.clear();
            std::string text;
            if (const ValueTextStop stop = FormatValueText(values.Rows(), values.Columns(), cells, decimals, width, text);
                stop.Stopped()) {
                ShowPrompt(kPromptPlain, kMessageError, Gb("(%c)表第%d行第%d列数据超过%d位,没有转换").c_str(), letter, stop.Row,
                           stop.Column, width);
                continue;
            }
            if (!files::WriteFileReplacing(textPath, text)) {
                ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("硬盘错误/硬盘没有空间").c_str());
                break;
            }
        } else {
            std::string text;
            if (!files::ReadWholeFile(textPath, text)) continue;
            if (const ValueTextStop stop = ParseValueText(text, values.Rows(), values.Columns(), width, cells); stop.Stopped()) {
                ShowPrompt(kPromptPlain, kMessageError, Gb("(%c)表第%d行第%d列数据错,没有转换").c_str(), letter, stop.Row,
                           stop.Column);
                continue;
            }
            if (!values.WriteUnit(unit, cells) || !values.Close()) {
                ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("硬盘错误/硬盘没有空间").c_str());
                break;
            }
        }
        ++converted;
    }
    progress.End();
    return converted;
}

}  // namespace qv
