#pragma once
// Content references of print formats (DYNR, blanks removed, upper case): what a column of the
// code table or a cell of the single-unit sheet shows. Tried in this order:
//   text containing "RQ"        the print date
//   $Z<n>                        the meaning of code field n's value
//   Z<n>                         code field n's value
//   L$(Z<n>,<k>)                 its first k characters
//   R$(Z<n>,<k>)                 its last min(k, length) characters
//   M$(Z<n>,<s>,<m>)             m characters from the s-th
//   <A..X>(<r>,<c>) or <A..X>(<r>)   a table cell (column 1 when omitted)
// Anything else is free text. A code-field form with a missing, signed or too large number, or
// other characters after it, is Invalid and shows nothing.

#include <string>
#include <string_view>

namespace qv {

enum class ContentKind { Text, Date, Value, Meaning, Left, Right, Middle, Cell, Invalid };

struct ContentReference {
    ContentKind Kind = ContentKind::Text;
    int Field = 0;   // code field number (from 1)
    int Count = 0;   // k of L$ and R$, m of M$
    int Start = 0;   // s of M$
    int Table = 0;   // 1 = A .. 24 = X
    int Row = 0;
    int Column = 0;

    bool IsCodeField() const {
        return Kind == ContentKind::Value || Kind == ContentKind::Meaning || Kind == ContentKind::Left ||
               Kind == ContentKind::Right || Kind == ContentKind::Middle;
    }
};

// Numbers in references are at most this large; longer digit runs make the reference invalid.
inline constexpr int kMaxReferenceNumber = 99999;

ContentReference ParseContentReference(std::string_view text);

// What a code-field reference shows for the field's value: the value, or its slice for L$, R$
// and M$ (never cutting a double-byte character); $Z looks the meaning up in code field n's
// meaning list of the current task. Empty for any other kind. `meaningFault`, when given, gets
// kMeaningUnread or kMeaningDamaged (CodeLibrary.h) when the meaning list is there and did not
// read or is damaged (the text is then empty: no meaning, never "not in the list"), else 0.
std::string CodeFieldContent(const ContentReference& reference, std::string_view value,
                             int* meaningFault = nullptr);

}  // namespace qv
