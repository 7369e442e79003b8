// 打印 of the data query: the list with its query columns written into DATA\NEW and previewed as
// the query table "查询简表".

#include <algorithm>

#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/layout/FieldValue.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/TSTEP.h"
#include "platform/files/WorkNames.h"
#include "platform/text/RecordBytes.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TApplication.h"
#include "printing/preview/TPreForm.h"
#include "tables/query/TDB_CX.h"

namespace orvenda {

using qv::Gb;

namespace {

// A work name: a copy a failing disk leaves behind is never data, and goes at the next touch.
constexpr std::string_view kPrintFile = qv::files::kPrintCopyName;
// A column name may be up to 60 long, so long ones are cut for the heading.
constexpr int kMaxCaption = 40;
constexpr int kNarrowestValue = 10;

// Removes the print file whichever way the print ends.
class PrintFileGuard {
public:
    explicit PrintFileGuard(std::string folder) : folder_(std::move(folder)) {}
    ~PrintFileGuard() { qv::DeleteFiles(kPrintFile, folder_); }
    PrintFileGuard(const PrintFileGuard&) = delete;
    PrintFileGuard& operator=(const PrintFileGuard&) = delete;

private:
    std::string folder_;
};

int EvenUp(int width) { return width + (width & 1); }

// Places a field at byte next, counted from 1, and moves next past it, so calls have to follow the
// record's order. A field of 4 bytes placed at 1 gets First 1 and Last 4, and the following one
// starts at 5.
qv::FieldDescriptor Field(std::string_view name, std::uint8_t type, int width, int decimals, std::uint16_t& next) {
    qv::FieldDescriptor field;
    field.SetName(name);
    field.Type = type;
    field.Width = static_cast<std::int16_t>(width);
    field.Decimals = static_cast<std::int16_t>(decimals);
    field.First = next;
    next = static_cast<std::uint16_t>(next + qv::FieldByteCount(type, width));
    field.Last = static_cast<std::uint16_t>(next - 1);
    return field;
}

qv::HeaderColumnItem Column(std::string caption, char attrib, int width, int decimals = 0) {
    qv::HeaderColumnItem item;
    item.Caption = qv::text::CutAt(caption, kMaxCaption);
    item.Layer = 1;
    item.Attrib = attrib;
    item.Width = static_cast<std::int16_t>(width);
    item.Dec = static_cast<std::int16_t>(decimals);
    return item;
}

}  // namespace

// Works in two stages: every unit is written to the print file while the widest figure of each
// column is measured, then the headings are built from those widths and the preview reads the
// file.
bool TDB_CX::PrintQuery(bool withCodes) {
    const std::string data = qv::Context().DataFolder;
    // Declared first so that it is destroyed last, after the file and the preview, on every return
    // below.
    const PrintFileGuard guard(data);
    const qv::FieldDescriptor& code = fields_[0];
    // In a database with a single field, that field serves as both code and name.
    const qv::FieldDescriptor& name = fields_[std::min<std::size_t>(1, fields_.size() - 1)];
    std::vector<qv::FieldDescriptor> layout;
    std::uint16_t next = 1;
    layout.push_back(Field("XH", qv::kFieldScaled32, 4, 0, next));
    if (withCodes) layout.push_back(Field("Z1", qv::kFieldText, code.Width, 0, next));
    layout.push_back(Field("Z2", qv::kFieldText, name.Width, 0, next));
    // The number of fields before the figures: 3 with codes, 2 without. Field numbers count from
    // 1, so figure j is field firstValue + j + 1, which makes the first one 4 or 3.
    const int firstValue = static_cast<int>(layout.size());
    for (std::size_t j = 0; j < columns_.size(); ++j) {
        char fieldName[8];
        std::snprintf(fieldName, sizeof fieldName, "%03d", static_cast<int>(j + 1));
        layout.push_back(Field(fieldName, qv::kFieldDouble, 8, columns_[j].Decimals, next));
    }
    // next is one past the last byte used, so the record is one shorter.
    const int length = next - 1;

    std::vector<int> longest(columns_.size(), 0);
    bool written = true;
    bool unread = false;  // a unit that did not read: said, naming the database, and nothing printed
    {
        qv::r_open file(kPrintFile, qv::kModeCreate, qv::kRecordVersion, qv::kTypePlain, length, data);
        written = file.IsOpen() && file.WriteFields(static_cast<int>(layout.size()), layout.data()) > 0;
        formulaUnread_.clear();
        auto progress = qv::ui::NewForm<qv::TSTEP>();
        progress->Start(Gb("正在组织打印数据：") + databaseName_, database_.RecordCount(), false);
        std::vector<std::uint8_t> out(static_cast<std::size_t>(length));
        for (std::int32_t d = 1; written && d <= database_.RecordCount(); ++d) {
            progress->Step();
            // The buffer is reused for each unit; without clearing, a short name would keep the
            // end of a longer one before it.
            std::fill(out.begin(), out.end(), 0);
            qv::SetFieldValue(1, d, layout, out);
            if (database_.ReadRecord(d, record_.data()) <= 0) {
                unread = true;
                break;
            }
            auto copyText = [&](const qv::FieldDescriptor& from, int to) {
                const qv::FieldDescriptor& target = layout[static_cast<std::size_t>(to - 1)];
                // Cut to the target's width so the copy cannot run into the field behind it.
                const std::string text = qv::text::CutAt(qv::FieldTextAt(from, record_), target.Width);
                std::copy(text.begin(), text.end(), out.begin() + (target.First - 1));
            };
            if (withCodes) copyText(code, 2);
            copyText(name, withCodes ? 3 : 2);
            for (std::size_t j = 0; j < columns_.size(); ++j) {
                double value = 0;
                // The unit's record is the one just read.
                std::string text = EvaluateOnRecord(static_cast<int>(j), value);
                if (text.empty()) text = "0";
                // Measured with the separators, which take room of their own: 1234567.89 is 10
                // characters and 1,234,567.89 is 12.
                qv::InsertThousandsSeparators(text);
                longest[j] = std::max(longest[j], static_cast<int>(text.size()));
                qv::SetFieldValue(firstValue + static_cast<int>(j) + 1, value, layout, out);
            }
            // Leaves before the record is written. The message waits until the progress form has
            // ended and the file is closed.
            if (!formulaUnread_.empty()) break;
            written = file.WriteRecord(d, out.data()) > 0;
        }
        progress->End();
        // A failed close counts as a failed write, so an incomplete file is not previewed. The
        // block ends here so the file is closed before the preview opens it by name.
        if (file.Close() != 0) written = false;
    }
    if (unread) {
        qv::ShowFileReadFault(database_.Path());
        return false;
    }
    // A column's formula read a file that did not read: nothing printed.
    if (!formulaUnread_.empty()) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", formulaUnread_.c_str());
        return false;
    }
    if (!written) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", (data + std::string(kPrintFile) + Gb("写文件错!")).c_str());
        return false;
    }

    // Has to follow the order of layout, number, code if wanted, name and figures, because
    // headings and fields are handed over as two parallel lists.
    std::vector<qv::HeaderColumnItem> columns;
    columns.push_back(Column(Gb("序号"), 'V', 6));
    if (withCodes) columns.push_back(Column(Gb("企业主代码"), 'C', EvenUp(code.Width)));
    columns.push_back(Column(Gb("企业名称"), 'C', EvenUp(name.Width)));
    for (std::size_t j = 0; j < columns_.size(); ++j) {
        // At least 10 wide and rounded up to an even width: a longest figure of 5 characters gives
        // 10, one of 13 gives 14.
        columns.push_back(Column(columns_[j].Name, 'F', EvenUp(std::max(longest[j], kNarrowestValue)), columns_[j].Decimals));
    }
    qv::TableParamRecord table;
    table.MainTitle = Gb("查询简表");
    table.Structure = 'N';
    table.Type = 20;
    table.Columns = static_cast<std::int16_t>(columns.size());
    auto preview = qv::ui::NewForm<TPreForm>();
    // The guard deletes the print file when this method returns, so the preview has to be finished
    // with it by then.
    preview->PrintTableFromFile(table, columns, true, layout, data + std::string(kPrintFile), "", {});
    return true;
}

}  // namespace orvenda
