#include "core/wildcards/FormulaWords.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <set>

#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

constexpr int kTableLetters = 25;  // A to Y
// No table has more rows or columns than a 16-bit count: a range never lists more cells.
constexpr int kMostCells = 32767;
constexpr int kLargestNumber = 99999;
constexpr char kQuote = '"';
// A list of cells this long is searched as it stands; a longer one (a range) through a set.
constexpr std::size_t kShortCellList = 256;

constexpr char kIf = 19;
constexpr char kThen = 20;
constexpr char kElse = 21;
constexpr char kInt = 96;

struct Keyword {
    std::string_view word;
    char code;
};
constexpr std::array<Keyword, 8> kKeywords{{{"IF", kIf},
                                            {"THEN", kThen},
                                            {"ELSE", kElse},
                                            {"NOT", '!'},
                                            {"OR", '|'},
                                            {"AND", '@'},
                                            {"ABS", '#'},
                                            {"INT", kInt}}};

// The first occurrence of `word` outside quotes.
std::size_t FindOutsideQuotes(const std::string& text, std::string_view word) {
    bool quoted = false;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        if (text[i] == kQuote) quoted = !quoted;
        if (!quoted && text[i] == word[0] && text.compare(i, word.size(), word) == 0) return i;
    }
    return std::string::npos;
}

// Whether any keyword stands outside quotes (one pass for what FindOutsideQuotes finds keyword
// by keyword): most conditions hold none.
bool HasKeywordOutsideQuotes(const std::string& text) {
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kQuote) quoted = !quoted;
        if (quoted || std::string_view("ITENOA").find(text[i]) == std::string_view::npos) continue;  // no keyword begins here
        for (const Keyword& keyword : kKeywords) {
            if (i + keyword.word.size() <= text.size() && text[i] == keyword.word[0] &&
                text.compare(i, keyword.word.size(), keyword.word) == 0) {
                return true;
            }
        }
    }
    return false;
}

// Keywords become their one-byte codes, the rest of their letters blanks, then blanks go.
std::string Prepare(std::string_view formula) {
    std::string text = text::UpperCase(formula);
    while (HasKeywordOutsideQuotes(text)) {
        bool replaced = false;
        for (const Keyword& keyword : kKeywords) {
            const std::size_t at = FindOutsideQuotes(text, keyword.word);
            if (at == std::string::npos) continue;
            text[at] = keyword.code;
            std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(at) + 1, keyword.word.size() - 1, ' ');
            replaced = true;
            break;
        }
        if (!replaced) break;
    }
    NormaliseBlanks(text, kBlanksRemoveAll);
    return text;
}

// The words' texts in GB2312, converted once: audit pages render thousands of conditions.
struct WordTexts {
    std::string If = Gb("如果"), Then = Gb("则"), Else = Gb("否则"), To = Gb("至");
    std::string Row = Gb("行"), Column = Gb("栏"), PreviousMonth = Gb("上月");
    std::string RowSum = Gb("行之和"), ColumnSum = Gb("栏之和"), RowsTo = Gb("行至");
};

const WordTexts& Texts() {
    static const WordTexts texts;
    return texts;
}

std::string_view Word(char c) {
    switch (c) {
        case kIf:
            return Texts().If;
        case kThen:
            return Texts().Then;
        case kElse:
            return Texts().Else;
        case '!':
            return " NOT ";
        case '|':
            return " OR ";
        case '@':
            return " AND ";
        case '#':
            return " ABS";
        case kInt:
            return " INT";
        case '&':
            return Texts().To;
        default:
            return {};
    }
}

void AppendNumber(std::string& out, int value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// The reference being read: letter, '0's, "(", row, optional "," and column, ")".
struct Reference {
    enum Stage { None, Letter, Row, Column } stage = None;
    char letter = 0;
    std::size_t textStart = 0;  // where the letter stands in the words
    std::size_t letterPos = 0;  // and in the formula
    bool previousPeriod = false;
    int row = 0;
    int column = 0;
    bool hasColumn = false;
    bool digits = false;
};

class Renderer {
public:
    Renderer(int pageTable, std::span<const TableParamRecord> tables) : pageTable_(pageTable), tables_(tables) {}

    void Run(const std::string& text, std::string& words, std::string& cells) {
        bool quoted = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == kQuote) quoted = !quoted;
            if (quoted || c == kQuote) {
                ref_.stage = Reference::None;
                words_ += c;
                continue;
            }
            const std::string_view word = Word(c);
            if (!word.empty()) {
                ref_.stage = Reference::None;
                if (c == '&') range_ = true;
                words_ += word;
                continue;
            }
            Step(text, i);
        }
        words = std::move(words_);
        cells = std::move(cells_);
        if (!cells.empty() && cells.back() == ';') cells.pop_back();
    }

private:
    static bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    void Step(const std::string& text, std::size_t i) {
        const char c = text[i];
        const std::size_t before = words_.size();
        words_ += c;
        if (IsLetter(c)) {
            ref_ = Reference{Reference::Letter, c, before, i};
            return;
        }
        switch (ref_.stage) {
            case Reference::Letter:
                if (c == '0') {
                    ref_.previousPeriod = true;
                } else if (c == '(') {
                    ref_.stage = Reference::Row;
                } else {
                    ref_.stage = Reference::None;
                }
                return;
            case Reference::Row:
            case Reference::Column:
                if (IsDigit(c)) {
                    int& number = ref_.stage == Reference::Row ? ref_.row : ref_.column;
                    number = std::min(kLargestNumber, number * 10 + (c - '0'));
                    ref_.digits = true;
                } else if (c == ',' && ref_.stage == Reference::Row && ref_.digits) {
                    ref_.stage = Reference::Column;
                    ref_.hasColumn = true;
                    ref_.digits = false;
                } else if (c == ')' && ref_.digits) {
                    Finish(std::string_view(text).substr(ref_.letterPos, i + 1 - ref_.letterPos));
                    ref_.stage = Reference::None;
                } else {
                    ref_.stage = Reference::None;
                }
                return;
            case Reference::None:
                return;
        }
    }

    const TableParamRecord* Table(int t) const {
        return t >= 0 && t < kTableLetters && static_cast<std::size_t>(t) < tables_.size() ? &tables_[static_cast<std::size_t>(t)]
                                                                                            : nullptr;
    }

    void Finish(std::string_view refText) {
        const int t = ref_.letter - 'A';
        if (t >= kTableLetters) return;  // Z names a code field, not a table
        const TableParamRecord* table = Table(t);
        const int r = ref_.row;
        const int c = ref_.hasColumn ? ref_.column : (table && table->Columns > 1 ? 1 : 0);
        words_.erase(ref_.textStart);
        if (pageTable_ == 0 && !range_ && table) {
            words_ += !table->ReportNumber.empty() ? table->ReportNumber
                      : !table->Subtitle.empty()   ? table->Subtitle
                                                   : table->MainTitle;
        }
        const WordTexts& texts = Texts();
        if (ref_.previousPeriod) words_ += texts.PreviousMonth;
        if (!range_) {
            wordsStart_ = words_.size();
            AppendNumber(words_, r);
            words_ += texts.Row;
            if (c != 0) {
                AppendNumber(words_, c);
                words_ += texts.Column;
            }
            AddCell(refText);
        } else if (c == 0) {
            words_ += std::to_string(r) + texts.RowSum;
            for (int row = previousRow_ + 1; row <= std::min(r, previousRow_ + kMostCells); ++row) {
                AddCell(FormatText("%c(%d)", ref_.letter, row));
            }
        } else if (r == previousRow_) {
            words_ += std::to_string(c) + texts.ColumnSum;
            for (int col = previousColumn_ + 1; col <= std::min(c, previousColumn_ + kMostCells); ++col) {
                AddCell(FormatText("%c(%d,%d)", ref_.letter, r, col));
            }
        } else {
            words_.erase(std::min(wordsStart_, words_.size()));
            words_ += std::to_string(c) + texts.Column + std::to_string(previousRow_) + texts.RowsTo + std::to_string(r) +
                      texts.RowSum;
            for (int row = previousRow_ + 1; row <= std::min(r, previousRow_ + kMostCells); ++row) {
                AddCell(FormatText("%c(%d,%d)", ref_.letter, row, c));
            }
        }
        previousRow_ = r;
        previousColumn_ = c;
        range_ = false;
    }

    // Lists `cell` unless it is listed already. The list's entries each end in ';' and hold none.
    void AddCell(std::string_view cell) {
        if (listed_.empty() && cells_.size() < kShortCellList) {
            for (std::size_t start = 0; start < cells_.size();) {
                const std::size_t end = cells_.find(';', start);
                if (std::string_view(cells_).substr(start, end - start) == cell) return;
                start = end + 1;
            }
        } else {
            if (listed_.empty()) {
                for (std::size_t start = 0; start < cells_.size();) {
                    const std::size_t end = cells_.find(';', start);
                    listed_.emplace(cells_, start, end - start);
                    start = end + 1;
                }
            }
            if (!listed_.emplace(cell).second) return;
        }
        cells_ += cell;
        cells_ += ';';
    }

    int pageTable_;
    std::span<const TableParamRecord> tables_;
    Reference ref_;
    bool range_ = false;
    int previousRow_ = 0;
    int previousColumn_ = 0;
    std::size_t wordsStart_ = 0;
    std::string words_;
    std::string cells_;
    std::set<std::string> listed_;
};

}  // namespace

int RenderFormulaWords(int pageTable, std::string_view formula, std::string& words,
                       std::span<const TableParamRecord> tables, std::string& cells) {
    Renderer(pageTable, tables).Run(Prepare(formula), words, cells);
    return 1;
}

}  // namespace qv
