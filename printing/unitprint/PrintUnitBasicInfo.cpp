/*
 * Prints a unit's code fields through an intermediate file: the code structure is read,
 * WriteBasicInfoFile combines it with the record into a work file, and a TPreForm lays that file
 * out as a two-column table. A failure before the form is made gives a message and a result of 0.
 * The guard lives until the function returns, so the file is there for as long as the form needs
 * it.
 */
#include "printing/unitprint/PrintUnitBasicInfo.h"

#include <optional>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "printing/preview/TPreForm.h"
#include "printing/unitsheet/BasicInfoFile.h"

namespace orvenda {
namespace {

// Fewer code fields than this leave 6 blank rows above the previewed sheet, more leave 3.
constexpr int kShortSheet = 15;

// Removes the work file when the print is over, whichever way it ends.
class WorkFileGuard {
public:
    explicit WorkFileGuard(std::string path) : path_(std::move(path)) {}
    // The result is dropped because the path may name a file that was never created, and a
    // destructor has no caller to report to.
    ~WorkFileGuard() { (void)qv::files::RemoveFile(path_); }  // the print's own work file: made afresh each time
    // A copy would remove the same path a second time, and the first of the two to go would take
    // the file away from the other.
    WorkFileGuard(const WorkFileGuard&) = delete;
    WorkFileGuard& operator=(const WorkFileGuard&) = delete;

private:
    std::string path_;
};

qv::HeaderColumnItem Column(std::string_view utf8Caption, int width) {
    qv::HeaderColumnItem item;
    item.Caption = qv::Gb(utf8Caption);
    item.Layer = 1;
    item.Attrib = 'C';
    item.Width = static_cast<std::int16_t>(width);
    return item;
}

}  // namespace

int PrintUnitBasicInfo(std::span<const std::uint8_t> record, std::span<const qv::FieldDescriptor> fields,
                       PrintSettings& settings, bool blank, bool preview) {
    const std::optional<std::vector<qv::CodeStructureRecord>> read =
        qv::ReadCodeStructureOrSay(qv::kAccessRead, qv::kMaxCodeFields);
    if (!read) return 0;  // named: no sheet from a structure that did not read
    const std::vector<qv::CodeStructureRecord>& codes = *read;
    if (codes.empty()) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", qv::Gb("没有代码结构").c_str());
        return 0;
    }

    const std::string workPath = BasicInfoWorkPath();
    // Stands before the write, so that a partly written file is removed on the early return below
    // as well.
    const WorkFileGuard guard(workPath);
    std::string meaningFault;
    if (!WriteBasicInfoFile(codes, record, fields, blank, meaningFault)) {
        // An empty `meaningFault` means the write itself failed, and the message is built from the
        // path; otherwise the writer's own text is shown unchanged.
        const std::string said = meaningFault.empty() ? workPath + qv::Gb("写文件错!") : meaningFault;
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", said.c_str());
        return 0;
    }

    qv::TableParamRecord table;
    table.Subtitle = qv::Gb("企业基本情况表");
    table.Structure = 'N';
    const qv::HeaderColumnItem columns[] = {Column("项        目", kBasicInfoItemWidth),
                                            Column("内        容", kBasicInfoContentWidth)};
    const std::array<qv::FieldDescriptor, 2> layout = BasicInfoFields();

    auto form = qv::ui::NewForm<TPreForm>();
    form->SubtitleFont().SetSize(18);
    form->BodyFont().SetSize(12);
    if (preview) {
        // Starts from defaults, so nothing the caller had set, the date included, reaches the
        // previewed sheet.
        settings = PrintSettings{};
        settings.copies = 1;
        settings.leftBlankCharacters = 2;
        // 14 fields give 6 blank rows, 15 give 3.
        settings.topBlankRows = static_cast<int>(codes.size()) < kShortSheet ? 6 : 3;
        settings.pageNumbering = 1;
        settings.pageNumberPosition = kPageNumberNone;
    }
    form->ApplyPrintSettings(settings);
    const int printed = form->PrintTableFromFile(table, columns, preview, layout, workPath, "", {});
    // Only a result of 1 from the form counts as printed; with any other the page total is not
    // asked for.
    return printed == 1 ? form->TotalPages() : 0;
}

}  // namespace orvenda
