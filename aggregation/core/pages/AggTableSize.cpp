/*
 * Stops an oversized table before a save by choosing the limit that fits the table type and naming
 * the measure that passes it. The limit doubles as the result: left at 0 it means the size is
 * accepted and no message appears.
 */
#include "aggregation/core/pages/AggTableSize.h"

#include <cstdint>
#include <string>

#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"

namespace qv {

int RefuseOversizedAggTable(int kind, const TableParamRecord& record) {
    if (kind != 40) return 0;
    const std::int64_t rows = record.Rows;
    const std::int64_t columns = record.Columns;
    int limit = 0;
    const char* what = nullptr;
    if (record.Type == 'F') {
        if (columns > kMostFloatingRecordValues) {
            limit = kMostFloatingRecordValues;
            what = "浮动行表的栏数不能超过";
        }
    } else if (record.Type == 'C') {
        if (rows > kMostFloatingRecordValues) {
            limit = kMostFloatingRecordValues;
            what = "浮动栏表的行数不能超过";
        }
    } else if (rows * columns > kMostFixedTableValues) {
        // Here the product counts: 100 rows by 82 columns is 8200 and refused, 100 by 81 is 8100
        // and accepted.
        limit = kMostFixedTableValues;
        what = "报表的行数×栏数不能超过";
    }
    if (limit != 0) {
        const std::string text = Gb(what) + std::to_string(limit) + Gb(",不能存盘");
        ShowCodedMessage(kMsgNone, kMessageError, "%s", text.c_str());
    }
    return limit;
}

}  // namespace qv
