// The forms the data collection form opens on one unit's codes and upload: the single-unit code
// editor and the upload reader.

#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"
#include "tables/collect/TDB_SJ.h"

namespace orvenda {

namespace {

void NotYetThere(const char* utf8Command) {
    qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, "%s", qv::Gb(std::string(utf8Command) + "尚未提供").c_str());
}

}  // namespace

bool TDB_SJ::EditNewUnitCodes(std::vector<std::uint8_t>& record) {
    NotYetThere("增加企业的代码编辑");
    return false;
}

std::int32_t TDB_SJ::EditUnitCodes(std::int32_t n, std::vector<std::uint8_t>& record) {
    NotYetThere("改企业代码");
    return n;
}

bool TDB_SJ::ReadUnitUpload(std::vector<std::uint8_t>& record, const std::vector<qv::FieldDescriptor>& fields) {
    NotYetThere("读企业数据");
    return false;
}

}  // namespace orvenda
