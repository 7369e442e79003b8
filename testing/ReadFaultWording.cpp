/*
 * Cuts the texts of shown messages down for comparison and tells whether an error box was among
 * them. Both functions only read the list they are given.
 */
#include "testing/ReadFaultWording.h"

#include <algorithm>
#include <utility>

#include "platform/text/Gb2312.h"

namespace qv::test {

namespace {

// Wordings a read that failed has been given, none of them what happened.
const std::vector<std::string>& Misleading() {
    // Held in GB2312 like the message texts, as the search compares bytes.
    static const std::vector<std::string> wordings = {
        Gb("请删除"), Gb("硬盘错误"), Gb("硬盘没有空间"), Gb("结构不对"), Gb("写文件错"),
        Gb("不对应"), Gb("报表参数不全"), Gb("没有上期数据"), Gb("公式有错"),
    };
    return wordings;
}

}  // namespace

std::vector<std::string> FaultWordingTexts(const std::vector<ShownMessage>& shown, std::size_t first) {
    std::vector<std::string> texts;
    for (std::size_t i = first; i < shown.size(); ++i) {
        std::string text = shown[i].text;
        // The first wording in list order that occurs anywhere in the text replaces all of it; a
        // text with none is kept whole.
        for (const std::string& wording : Misleading()) {
            if (text.find(wording) != std::string::npos) {
                text = wording;
                break;
            }
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

// False for an empty list.
bool ErrorShown(const std::vector<ShownMessage>& shown) {
    return std::any_of(shown.begin(), shown.end(), [](const ShownMessage& m) { return m.icon == ui::MessageIcon::Stop; });
}

}  // namespace qv::test
