// The forms the data collection form opens on one unit: the single-unit code editor for a new
// unit and for the codes of a listed one, and the upload reader.

#include <optional>
#include <vector>

#include "core/layout/CodeStructure.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TForm.h"
#include "tables/collect/TDB_SJ.h"
#include "tables/unitcodes/TDHDM.h"
#include "tables/uploadform/TRQYSJ.h"

namespace orvenda {

namespace {

constexpr std::size_t kMaxCodeFields = 40;

std::unique_ptr<TDHDM> CodeEditor(const char* utf8Caption, const std::string& database) {
    auto editor = qv::ui::NewForm<TDHDM>();
    editor->SetCaption(qv::Gb(utf8Caption));
    editor->SetSource(qv::Gb("当前数据库"), database);
    return editor;
}

}  // namespace

bool TDB_SJ::EditNewUnitCodes(std::vector<std::uint8_t>& record) {
    const std::optional<std::vector<qv::CodeStructureRecord>> structure = qv::ReadCodeStructureOrSay(qv::kAccessRead, kMaxCodeFields);
    if (!structure) return false;  // named: no unit is added without its code fields
    auto editor = CodeEditor("增加一户企业", databaseName_);
    editor->Execute(static_cast<int>(structure->size()), *structure, 0, nullptr, true, true, record);
    return editor->Accepted();
}

std::int32_t TDB_SJ::EditUnitCodes(std::int32_t n, std::vector<std::uint8_t>& record) {
    const std::optional<std::vector<qv::CodeStructureRecord>> structure = qv::ReadCodeStructureOrSay(qv::kAccessRead, kMaxCodeFields);
    if (!structure) return 0;  // named: the unit's codes are not edited without their fields
    auto editor = CodeEditor("单户代码修改", databaseName_);
    return editor->Execute(static_cast<int>(structure->size()), *structure, n, &database_, false, true, record);
}

bool TDB_SJ::ReadUnitUpload(std::vector<std::uint8_t>& record, const std::vector<qv::FieldDescriptor>& fields) {
    auto reader = qv::ui::NewForm<TRQYSJ>();
    return reader->ShowForUnit(record, fields) != 0;
}

}  // namespace orvenda
