/*
 * Gives the grid's errors the Chinese text shown to the user, while what() keeps the English text
 * by which the translation is looked up.
 */
#include "controls/grid/GridTypes.h"

#include <cstring>

#include "platform/text/Gb2312.h"

namespace qv {

std::string EKvlInvalidGridOperation::Message() const {
    using namespace grid_messages;
    static constexpr struct {
        const char* english;
        const char* chinese;
    } kTexts[] = {
        {kIndexOutOfRange, "表格下标越界"},
        {kFixedColsTooMany, "固定列数必须小于列数"},
        {kFixedRowsTooMany, "固定行数必须小于行数"},
        {kCannotInsertDelete, "表格不能插入或删除行"},
        {kTooLarge, "表格太大,不能进行该操作"},
        {kTooManyDeleted, "删除的行或列太多"},
    };
    for (const auto& t : kTexts) {
        // The whole text has to match, so an error raised with other wording gets the general
        // message below.
        if (std::strcmp(what(), t.english) == 0) return Gb(t.chinese);
    }
    return Gb("表格操作错误");
}

EListError::EListError(int index)
    : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")"), index_(index) {}

std::string EListError::Message() const { return Gb("列表下标越界") + " (" + std::to_string(index_) + ")"; }

}  // namespace qv
