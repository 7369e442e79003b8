/*
 * Prints a code library of the current task as a table, on top of the preview it derives from. The
 * entry method checks the code structure, turns the print format into titles and columns, reads
 * the library's field descriptors and then hands over to the preview. The preview calls back for
 * the body of each page, which reads the units one by one and asks for the text of each cell. The
 * columns, their content references and the descriptors are kept in members between these two
 * stages, so they must be filled before the preview starts.
 */
#include "codelib/tableprint/TDPreForm.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "core/layout/PrintLayoutItem.h"
#include "core/context/TaskContext.h"
#include "core/layout/CodeLibrary.h"
#include "core/layout/CodeStructure.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/shell/FormEntries.h"
#include "core/store/r_open.h"
#include "platform/print/PageCanvas.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"

namespace orvenda {

using qv::Gb;

TDPreForm::TDPreForm(QWidget* parent) : TPreForm(parent) {
    SetCaption(Gb("代码打印"));
    SetHelpContext(12400);
}

TDPreForm::~TDPreForm() = default;

int TDPreForm::PrintCodeLibrary(std::string_view library) {
    EnsureCreated();
    qv::TableParamRecord record;
    record.Structure = 'N';
    // A structure that did not read (named) is not one without fields: nothing is printed.
    const std::optional<std::vector<qv::CodeStructureRecord>> codes =
        qv::ReadCodeStructureOrSay(qv::kAccessRead, qv::kMaxCodeFields);
    if (!codes) return 0;
    codeFields_ = static_cast<int>(codes->size());
    if (codeFields_ == 0) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", Gb("没有代码库结构").c_str());
        return 0;
    }
    // A format that is there but did not read, or is damaged, is named: it is not one to set.
    const qv::PrintLayoutList format = qv::CodePrintFormatFile().ReadOrSay();
    if (format.State == qv::CodeFileState::Refused) return 0;
    if (format.State != qv::CodeFileState::Read) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, "%s", Gb("请先设置代码打印格式").c_str());
        return 0;
    }
    // The same form can be asked to print again, so the columns of an earlier call are dropped.
    // Both lists grow together below, which lets one index serve a column and its content.
    columns_.clear();
    contents_.clear();
    for (const qv::PrintLayoutItem& item : format.Items) {
        // Title and subtitle items take no column; if a kind occurs twice, the later one stands.
        if (item.Kind == 'T') {
            record.MainTitle = item.Name;
        } else if (item.Kind == 'F') {
            record.Subtitle = item.Name;
        } else {
            qv::HeaderColumnItem column;
            column.Caption = item.Name;
            column.Layer = item.Level;
            column.Attrib = item.Kind;
            column.Width = item.Width;
            columns_.push_back(column);
            std::string content = item.Content;
            // Upper-cased before parsing, so a reference typed as z1 is taken as Z1.
            contents_.push_back(qv::ParseContentReference(qv::text::UpperCase(content)));
        }
    }
    // Emptied for the blank table too, which must not keep the descriptors of a library printed
    // before.
    fields_.clear();
    hasLibrary_ = !library.empty();
    std::string path;
    if (hasLibrary_) {
        path = qv::Context().CodeFolder + std::string(library);
        qv::r_open file;
        const int opened = file.Open(library, qv::Context().CodeFolder, qv::kAccessRead);
        // A library that did not open, or whose fields did not read, would print its units
        // missing or their codes blank.
        if (opened <= 0) {
            if (opened != -ENOENT) qv::ShowFileOpenFault(path, opened);
            return 0;
        }
        if (file.IsFlagged()) return 0;
        // A negative count would become a huge size in the cast, so it is taken as 0.
        fields_.resize(static_cast<std::size_t>(std::max(file.FieldCount(), 0)));
        if (!fields_.empty() && file.ReadFields(fields_.data()) <= 0) {
            qv::ShowFileReadFault(path);
            return 0;
        }
    }
    return PrintTableFromFile(record, columns_, true, fields_, path, "", {});
}

// Gives an empty text for anything that cannot be shown and leaves the fault at 0; a fault can
// come only from the lookup at the end.
std::string TDPreForm::CellText(std::size_t k, const std::uint8_t* record, int recordLength, int& meaningFault) {
    meaningFault = 0;
    const qv::ContentReference& reference = contents_[k];
    // The number is checked against the task's structure and against the library's own
    // descriptors, since the two can differ in length.
    if (!reference.IsCodeField() || reference.Field < 1 || reference.Field > codeFields_ ||
        reference.Field > static_cast<int>(fields_.size())) {
        return {};
    }
    const qv::FieldDescriptor& field = fields_[static_cast<std::size_t>(reference.Field - 1)];
    // First counts from 1, and the byte after the text must lie in the record as well. With First
    // 7 and Width 20 the text is at offsets 6 to 25, so 26 bytes are too few and 27 are enough.
    if (field.Type != qv::kFieldText || field.First < 1 || field.Width < 0 ||
        field.First + field.Width > recordLength) {
        return {};
    }
    const char* begin = reinterpret_cast<const char*>(record + field.First - 1);
    // Stops at the first zero byte or at the field's width, so a field without a terminator does
    // not run on into the next one.
    const std::string value(begin, strnlen(begin, static_cast<std::size_t>(field.Width)));
    return qv::CodeFieldContent(reference, value, &meaningFault);
}

// Returns 1 on each path, so a failed read is told to the preview through the page state, not
// through the result.
int TDPreForm::DrawPageBody() {
    TablePages& p = Pages();
    const PageGeometry& g = p.geometry;
    if (p.currentColumnPage < 0 || p.currentColumnPage >= p.ColumnPageCount()) return 1;
    const ColumnPageLayout& page = p.columnPages[static_cast<std::size_t>(p.currentColumnPage)];
    const RowBlockLayout* block = p.CurrentRowBlock();
    if (block == nullptr || block->SubBlocks.empty() || page.Groups.empty()) return 1;
    const std::vector<int> xOfItem = p.ItemTextX(page);
    const int first = block->SubBlocks.front().FirstDataRow;
    const bool values = hasLibrary_ && p.dataFile != nullptr && p.dataFile->IsOpen();
    const std::int32_t count = values ? p.dataFile->RecordCount() : 0;
    std::vector<std::uint8_t> record(values ? p.dataFile->RecordLength() : 0);
    // Only the page's first column group shows values; the others stay blank.
    const ColumnGroup& group = page.Groups.front();
    const int last = std::min(group.LastItem, static_cast<int>(columns_.size()));
    int y = p.BodyTop();
    // The row position moves on in the loop header, so a row skipped for want of a unit still
    // takes its height.
    for (int j = 0; j < block->MostItems; ++j, y += g.lineHeight + g.rowGap) {
        const std::int32_t n = first + j;
        if (!values || n > count) continue;
        if (p.dataFile->ReadRecord(n, record.data()) != p.dataFile->RecordLength()) {
            // A unit that did not read is not a blank row: the pages stop and the library is named.
            p.unread = true;
            return 1;
        }
        // Items count from 1 and the vectors from 0; starting at 1 or above keeps k - 1 from going
        // negative.
        for (int k = std::max(group.FirstItem, 1); k <= last; ++k) {
            const qv::HeaderColumnItem& column = columns_[static_cast<std::size_t>(k - 1)];
            if (column.Attrib == 'Z') continue;
            int fault = 0;
            std::string text =
                CellText(static_cast<std::size_t>(k - 1), record.data(), static_cast<int>(record.size()), fault);
            if (fault < 0) {
                // Said as what it is, naming the list: a blank would pass for a code it does not hold.
                p.unread = true;
                p.unreadFile = qv::CodeMeaningPath(contents_[static_cast<std::size_t>(k - 1)].Field);
                p.unreadFileDamaged = fault == qv::kMeaningDamaged;
                return 1;
            }
            if (text.empty()) continue;
            // A negative width would turn into a huge length in the cast below, and the text would
            // not be cut.
            const int width = std::max<int>(column.Width, 0);
            text = qv::text::CutAt(text, static_cast<std::size_t>(width));
            // Centring stops at width 6: a column of 6 has its text centred, one of 10 starts at
            // the column's left.
            if (width <= 6) text = CentredText(text, width);
            Canvas().TextOut(xOfItem[static_cast<std::size_t>(k)], y, text);
        }
    }
    return 1;
}

void RegisterCodeTablePrint() {
    // A new form for each call, so nothing is carried over from one print to the next. The result
    // is dropped here.
    qv::orvenda::Forms().PrintCodeLibrary = [](const std::string& library) {
        auto form = qv::ui::NewForm<TDPreForm>();
        form->PrintCodeLibrary(library);
    };
}

QV_REGISTER_FORM(TDPreForm)

}  // namespace orvenda
