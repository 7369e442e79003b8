/*
 * Normalises print layout items in place and stops at the first that breaks a rule, giving its row
 * and message. Both page checks clean an item first and then have its content resolved against the
 * code structure, since the prefix tests expect capitals without blanks. The column-header check
 * also collects one level per item and tests the sequence once every item has passed alone. After
 * a fault in an item, the later ones are still as they came.
 */
#include "codelib/PrintFormatCheck.h"

#include <string_view>

#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// None means the content names no code field: the single-unit check lets it pass, the code print
// format refuses it for kind C.
enum class Reference { Fine, None, Faulty };

FormatFault Fault(int row, const char* utf8Format) { return {row, FormatText(Gb(utf8Format).c_str(), row)}; }

// The leading digits of `text` from `from` as a number (0 without digits; large runs held at a
// number no field reaches).
int LeadingNumber(std::string_view text, std::size_t from) {
    long value = 0;
    for (std::size_t i = from; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Capping at each step, not at the end, keeps the product small however many digits
        // follow: 123456 becomes 100000, and the next digit gives at most 1000009 before the cap.
        value = std::min(value * 10 + (text[i] - '0'), 100000L);
    }
    return static_cast<int>(value);
}

// Must run before CheckReference: "l$( z3, 2)" becomes "L$(Z3,2)", which its tests recognise.
void NormaliseContent(PrintLayoutItem& item) {
    item.Kind = static_cast<char>(text::UpperAscii(static_cast<std::uint8_t>(item.Kind)));
    NormaliseBlanks(item.Content, kBlanksRemoveAll);
    item.Content = text::UpperCase(item.Content);
}

// Checks the code-field reference of `content`; `fault` set when it is faulty.
Reference CheckReference(const std::string& content, int row, int savedFields,
                         const std::vector<CodeStructureRecord>& structure, FormatFault& fault) {
    // Where the field number's digits start: 2 in "$Z3", 4 in "L$(Z3,2)", 1 in "Z3". An "L$(" or
    // "R$(" without a Z after it leaves this unset and counts as no reference.
    std::size_t at = std::string::npos;
    bool meaning = false;
    bool slice = false;
    if (content.starts_with("$Z")) {
        at = 2;
        meaning = true;
    } else if (content.starts_with("L$(") || content.starts_with("R$(")) {
        if (content.size() > 3 && content[3] == 'Z') at = 4;
        slice = true;
    } else if (content.starts_with("Z")) {
        at = 1;
    }
    if (at == std::string::npos) return Reference::None;
    const int field = LeadingNumber(content, at);
    // A missing number reads as 0 and fails here too, so "Z" alone is faulty. The bound on
    // `structure` also protects the index below.
    if (field < 1 || field > savedFields || field > static_cast<int>(structure.size())) {
        fault = Fault(row, "第(%d)行栏目文字错");
        return Reference::Faulty;
    }
    const CodeStructureRecord& code = structure[static_cast<std::size_t>(field - 1)];
    if (meaning && code.EnumerableDigits == 0) {
        fault = Fault(row, "第(%d)行说明的含义文字不存在");
        return Reference::Faulty;
    }
    if (slice) {
        const std::size_t comma = content.find(',');
        // The number after the comma must lie within the field's width: for a field 4 wide,
        // "L$(Z2,4)" passes and "L$(Z2,5)" is refused.
        const int k = comma == std::string::npos ? 0 : LeadingNumber(content, comma + 1);
        if (comma == std::string::npos || k < 1 || k > code.Width) {
            fault = Fault(row, "第(%d)打印内容错");
            return Reference::Faulty;
        }
    }
    return Reference::Fine;
}

}  // namespace

FormatFault CheckCodePrintFormat(std::vector<PrintLayoutItem>& items, int savedFields,
                                 const std::vector<CodeStructureRecord>& structure) {
    std::vector<HeaderLevel> levels;
    for (std::size_t i = 0; i < items.size(); ++i) {
        PrintLayoutItem& item = items[i];
        const int row = static_cast<int>(i + 1);
        if (item.Width % 2 != 0) ++item.Width;
        if (item.Name.empty()) item.Name = "  ";
        NormaliseContent(item);
        // Done before the tests below, so a W item must hold a code reference like any C, and W
        // need not be among the accepted kinds.
        if (item.Kind == 'W') item.Kind = 'C';
        FormatFault fault;
        const Reference reference = CheckReference(item.Content, row, savedFields, structure, fault);
        if (reference == Reference::Faulty) return fault;
        if (reference == Reference::None && item.Kind == 'C') return Fault(row, "第(%d)打印内容错");
        if (item.Level > kMaxCodeFormatLevel) return Fault(row, "第(%d)行层次错");
        if (std::string_view("TFZC").find(item.Kind) == std::string_view::npos || item.Kind == 0) {
            return Fault(row, "第(%d)行属性错");
        }
        const bool title = item.Kind == 'T' || item.Kind == 'F';
        // Titles enter as level 1 whatever level they carry. Exactly one entry is added per item,
        // so a row found in `levels` is also the item's row.
        levels.push_back({title ? 1 : item.Level, item.Kind == 'Z'});
    }
    if (const int row = CheckFormatLevels(levels); row != 0) return Fault(row, "第(%d)行属性/层次/错");
    return {};
}

// Leaves widths, names and levels alone, and accepts plain text for any kind.
FormatFault CheckUnitPrintFormat(std::vector<PrintLayoutItem>& items, int savedFields,
                                 const std::vector<CodeStructureRecord>& structure) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        PrintLayoutItem& item = items[i];
        const int row = static_cast<int>(i + 1);
        NormaliseContent(item);
        FormatFault fault;
        if (CheckReference(item.Content, row, savedFields, structure, fault) == Reference::Faulty) return fault;
        if (std::string_view("TFWCRXSN").find(item.Kind) == std::string_view::npos || item.Kind == 0) {
            return Fault(row, "第(%d)行属性错");
        }
    }
    return {};
}

// Levels 1, 1 (head), 2, 2 (head), 3, 2, 1 pass: each head is followed by one level deeper, and
// coming back up is free from below level 1.
int CheckFormatLevels(const std::vector<HeaderLevel>& items) {
    const int n = static_cast<int>(items.size());
    if (n == 0) return 0;
    if (items[0].Level != 1) return 1;
    if (items[static_cast<std::size_t>(n - 1)].GroupHead) return n;
    for (int i = 0; i + 1 < n; ++i) {
        const HeaderLevel& item = items[static_cast<std::size_t>(i)];
        const int next = items[static_cast<std::size_t>(i + 1)].Level;
        if (item.GroupHead) {
            if (next != item.Level + 1) return i + 1;
        } else if (item.Level == 1) {
            if (next != 1) return i + 1;
        } else if (next > item.Level) {
            // The deeper item itself is at fault, not the one before it: 1 (head), 2, 3 gives row
            // 3.
            return i + 2;
        }
    }
    return 0;
}

}  // namespace qv
