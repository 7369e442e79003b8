/*
 * Rewrites a formula as readable words and lists the cells it refers to. Prepare reduces the text
 * to capitals, one-byte keyword codes and no blanks; Renderer walks it once, copying characters
 * and swapping each completed reference for its row and column words. RenderFormulaWordsPattern
 * does the same while recording where the digits went, and RenderFormulaWordsCopy uses that record
 * for formulas that differ only in numbers or letter case, without parsing them. Both ways must
 * give the same words and cells, so a change to how Renderer words a reference has to be made in
 * the copy function too.
 */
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
constexpr int kLargestRowOrColumn = 99999;
constexpr char kQuote = '"';
// A list of cells this long is searched as it stands; a longer one (a range) through a set.
constexpr std::size_t kShortCellList = 256;

bool IsAsciiDigitChar(char c) { return c >= '0' && c <= '9'; }

// Codes that Prepare writes over keywords and Word turns into text. A code typed directly in the
// formula, such as '|', is worded like its keyword.
constexpr char kIf = 19;
constexpr char kThen = 20;
constexpr char kElse = 21;
constexpr char kInt = 96;

struct Keyword {
    std::string_view word;
    char code;
};
// Keywords match without blanks around them, so "A(1)ANDB(2)" works. The first letter of a new
// entry must also be added to the set in HasKeywordOutsideQuotes, or Prepare may never look for
// it.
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
    // Adding on the left avoids the unsigned wrap that text.size() - word.size() would give for a
    // text shorter than the word.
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
    // Capitals first: the keyword table and the reference letters are matched in upper case only.
    std::string text = text::UpperCase(formula);
    // One keyword is replaced per round. The codes are not letters, so every round leaves fewer
    // letters to match and the loop ends.
    while (HasKeywordOutsideQuotes(text)) {
        bool replaced = false;
        for (const Keyword& keyword : kKeywords) {
            const std::size_t at = FindOutsideQuotes(text, keyword.word);
            if (at == std::string::npos) continue;
            text[at] = keyword.code;
            // The text keeps its length here: "THEN" becomes its code and three blanks, which the
            // blank removal below takes out.
            std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(at) + 1, keyword.word.size() - 1, ' ');
            replaced = true;
            break;
        }
        if (!replaced) break;
    }
    // This has to follow the keyword search: removing blanks earlier could join separate letters,
    // such as "I F", into a keyword.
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
    // Built on the first call and kept until the program ends, so the views that Word returns into
    // these strings stay valid.
    static const WordTexts texts;
    return texts;
}

// An empty result means that the character has no word of its own, and Renderer then treats it as
// plain text or part of a reference.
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
    // Letter waits for '0' or '(', while Row and Column collect digits. Any character that does
    // not fit returns to None, and the text already copied stays as it is.
    enum Stage { None, Letter, Row, Column } stage = None;
    char letter = 0;
    std::size_t textStart = 0;  // where the letter stands in the words
    std::size_t letterPos = 0;  // and in the formula
    // Set by a '0' between the letter and the bracket, as in "A0(3)"; further zeros change
    // nothing.
    bool previousPeriod = false;
    int row = 0;
    int column = 0;
    bool hasColumn = false;
    // Whether the number being read has a digit yet. It keeps "A()" and "A(1,)" from counting as
    // references.
    bool digits = false;
    int rowRun = -1;     // recording: the runs of digits of the row and the column
    int columnRun = -1;
};

// What a rendering records for a pattern: where the prepared text's digits went in the words.
struct WordsRecording {
    // Marks stand in order of Offset and do not overlap; both the removal in Finish and the
    // cutting into pieces at the end rely on this.
    struct Mark {
        std::size_t Offset, Length;
        int Run;        // raw digits of this run, or -1
        int Reference;  // a reference's rendering, or -1
    };
    std::vector<int> RunAt;  // by prepared-text position: its run of digits, or -1
    std::vector<Mark> Marks;
    std::vector<FormulaWordsPattern::Reference> References;
    // A copy must have the same digits in these runs, because other digits there could change what
    // is a reference.
    std::vector<bool> Fixed;  // by run: read as a period mark or a name's digit
    bool Usable = true;
};

// Holds the state of one pass: the reference being read, the last one finished and a pending
// range. Run moves the results out, so a Renderer serves for one formula. Without a recording it
// only renders.
class Renderer {
public:
    Renderer(int pageTable, std::span<const TableParamRecord> tables, WordsRecording* recording = nullptr)
        : pageTable_(pageTable), tables_(tables), rec_(recording) {}

    void Run(const std::string& text, std::string& words, std::string& cells) {
        bool quoted = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            // The state flips before the test, so the opening quote is covered by `quoted` and the
            // closing one by the comparison; both are copied.
            if (c == kQuote) quoted = !quoted;
            if (quoted || c == kQuote) {
                ref_.stage = Reference::None;
                words_ += c;
                continue;
            }
            const std::string_view word = Word(c);
            if (!word.empty()) {
                ref_.stage = Reference::None;
                if (c == '&') {
                    // The range stays pending until the next reference is finished. How many cells
                    // it lists depends on its numbers, which a pattern of fixed pieces cannot
                    // express, so the recording is given up.
                    range_ = true;
                    if (rec_ != nullptr) rec_->Usable = false;
                }
                words_ += word;
                continue;
            }
            Step(text, i);
        }
        words = std::move(words_);
        cells = std::move(cells_);
        // AddCell ends every entry with ';'; the finished list has the mark between entries only.
        if (!cells.empty() && cells.back() == ';') cells.pop_back();
    }

private:
    static bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

    void Step(const std::string& text, std::size_t i) {
        const char c = text[i];
        const std::size_t before = words_.size();
        // Copied before it is known whether a reference will be completed. If one is, Finish
        // erases the raw text from textStart on; if not, the text already stands as it should.
        words_ += c;
        if (rec_ != nullptr && IsAsciiDigitChar(c)) Record(i, before);
        if (IsLetter(c)) {
            // A letter starts afresh wherever it stands, even inside an unfinished reference, and
            // drops the row, column and flags read so far.
            ref_ = Reference{Reference::Letter, c, before, i};
            return;
        }
        switch (ref_.stage) {
            case Reference::Letter:
                // With "A0(3)" as the pattern, a copy "A1(3)" would be no reference at all, so
                // digits behind a letter may not vary.
                if (rec_ != nullptr && IsAsciiDigitChar(c)) rec_->Fixed[static_cast<std::size_t>(rec_->RunAt[i])] = true;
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
                if (IsAsciiDigitChar(c)) {
                    (ref_.stage == Reference::Row ? ref_.rowRun : ref_.columnRun) = rec_ != nullptr ? rec_->RunAt[i] : -1;
                    int& number = ref_.stage == Reference::Row ? ref_.row : ref_.column;
                    // The limit applies at each digit, so the product stays under a million and
                    // cannot overflow; "123456" is read as 99999.
                    number = std::min(kLargestRowOrColumn, number * 10 + (c - '0'));
                    ref_.digits = true;
                } else if (c == ',' && ref_.stage == Reference::Row && ref_.digits) {
                    ref_.stage = Reference::Column;
                    ref_.hasColumn = true;
                    // Cleared so that the column needs a digit of its own before ')' can finish
                    // the reference.
                    ref_.digits = false;
                } else if (c == ')' && ref_.digits) {
                    // The raw text from the letter to ')' goes along as the cell's name, with its
                    // zeros and digits as typed.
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

    // A digit of the prepared text at `i` copied to the words at `offset`.
    void Record(std::size_t i, std::size_t offset) {
        const int run = rec_->RunAt[i];
        if (!rec_->Marks.empty()) {
            // A digit that continues the same run right behind the last mark lengthens that mark,
            // so "123" is one mark of length 3.
            WordsRecording::Mark& last = rec_->Marks.back();
            if (last.Run == run && last.Offset + last.Length == offset) {
                ++last.Length;
                return;
            }
        }
        rec_->Marks.push_back({offset, 1, run, -1});
    }

    // `text` (from prepared-text position `at`) as literal pieces and runs of digits.
    std::vector<FormulaWordsPattern::Piece> Pieces(std::string_view text, std::size_t at) const {
        // "A(12,3)" becomes "A(", run, ",", run, ")". A run's piece holds its number and no
        // digits, since those come from the copy.
        std::vector<FormulaWordsPattern::Piece> pieces;
        for (std::size_t k = 0; k < text.size(); ++k) {
            const int run = rec_->RunAt[at + k];
            if (run >= 0) {
                if (pieces.empty() || pieces.back().Run != run) pieces.push_back({std::string(), run, -1});
                continue;
            }
            if (pieces.empty() || pieces.back().Run >= 0) pieces.push_back({});
            pieces.back().Text += text[k];
        }
        return pieces;
    }

    const TableParamRecord* Table(int t) const {
        // Null also when fewer tables were passed than the letter asks for; such a reference is
        // still worded, but without a table name or default column.
        return t >= 0 && t < kTableLetters && static_cast<std::size_t>(t) < tables_.size() ? &tables_[static_cast<std::size_t>(t)]
                                                                                            : nullptr;
    }

    void Finish(std::string_view refText) {
        const int t = ref_.letter - 'A';
        if (t >= kTableLetters) return;  // Z names a code field, not a table
        const TableParamRecord* table = Table(t);
        const int r = ref_.row;
        // A reference without a column means column 1 in a table of several columns. Otherwise it
        // is 0, which stands for no column and leaves the column words out.
        const int c = ref_.hasColumn ? ref_.column : (table && table->Columns > 1 ? 1 : 0);
        words_.erase(ref_.textStart);
        if (rec_ != nullptr) {
            while (!rec_->Marks.empty() && rec_->Marks.back().Offset >= ref_.textStart) rec_->Marks.pop_back();
        }
        // The name goes in front only when pageTable_ is 0, and not at the end of a range, where
        // the first reference already has it. The first text that is not empty is used.
        if (pageTable_ == 0 && !range_ && table) {
            words_ += !table->ReportNumber.empty() ? table->ReportNumber
                      : !table->Subtitle.empty()   ? table->Subtitle
                                                   : table->MainTitle;
        }
        const WordTexts& texts = Texts();
        if (ref_.previousPeriod) words_ += texts.PreviousMonth;
        if (!range_ && rec_ != nullptr) {
            FormulaWordsPattern::Reference reference;
            // Taken before the numbers are added, so it holds just the table name and the
            // previous-month word, which are the same for every copy.
            reference.Before = words_.substr(ref_.textStart);
            reference.RowRun = ref_.rowRun;
            reference.ColumnRun = ref_.hasColumn ? ref_.columnRun : -1;
            reference.DefaultColumn = table && table->Columns > 1 ? 1 : 0;
            reference.Cell = Pieces(refText, ref_.letterPos);
            rec_->References.push_back(std::move(reference));
        }
        if (!range_) {
            // Remembers where the numbers begin, so that a range over rows can come back and word
            // them anew.
            wordsStart_ = words_.size();
            AppendNumber(words_, r);
            words_ += texts.Row;
            if (c != 0) {
                AppendNumber(words_, c);
                words_ += texts.Column;
            }
            AddCell(refText);
            if (rec_ != nullptr) {
                // The whole rendering counts as one mark. The raw digits' marks were dropped
                // above, so the order by offset still holds.
                rec_->Marks.push_back({ref_.textStart, words_.size() - ref_.textStart, -1,
                                       static_cast<int>(rec_->References.size()) - 1});
            }
        } else if (c == 0) {
            // "A(3)&A(5)" in a one-column table: the first reference and the range word are
            // already written, so only row 5 and the sum follow. A(3) is listed too, and the loop
            // adds A(4) and A(5). An end below the start adds no cell.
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
            // Here the column comes first, so the start's numbers and the range word are erased
            // and written again. "A(2,3)&A(5,3)" is worded as column 3, rows 2 to 5, and adds
            // A(3,3) to A(5,3). The column is that of the second reference.
            words_.erase(std::min(wordsStart_, words_.size()));
            words_ += std::to_string(c) + texts.Column + std::to_string(previousRow_) + texts.RowsTo + std::to_string(r) +
                      texts.RowSum;
            for (int row = previousRow_ + 1; row <= std::min(r, previousRow_ + kMostCells); ++row) {
                AddCell(FormatText("%c(%d,%d)", ref_.letter, row, c));
            }
        }
        // Kept for a '&' that may follow; a range takes its start from here, not from the text.
        previousRow_ = r;
        previousColumn_ = c;
        range_ = false;
    }

    // Lists `cell` unless it is listed already. The list's entries each end in ';' and hold none.
    void AddCell(std::string_view cell) {
        // The limit counts bytes of the list, not cells. Once the set has been filled it stays in
        // use, so it must receive every later cell as well.
        if (listed_.empty() && cells_.size() < kShortCellList) {
            for (std::size_t start = 0; start < cells_.size();) {
                const std::size_t end = cells_.find(';', start);
                if (std::string_view(cells_).substr(start, end - start) == cell) return;
                start = end + 1;
            }
        } else {
            // On the change to the set, the cells listed so far are put in first; otherwise they
            // could be listed a second time.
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
    WordsRecording* rec_;
};

// The runs of digits of `text` by position (-1 elsewhere), and their number.
int NumberRuns(std::string_view text, std::vector<int>& runAt) {
    // "A(12,3)" gives -1, -1, 0, 0, -1, 1, -1 and the result 2: all digits of a run share its
    // number.
    runAt.assign(text.size(), -1);
    int runs = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsAsciiDigitChar(text[i])) continue;
        if (i == 0 || !IsAsciiDigitChar(text[i - 1])) ++runs;
        runAt[i] = runs - 1;
    }
    return runs;
}

// A row or column as the renderer reads its digits: at most kLargestRowOrColumn.
int RunNumber(std::string_view digits) {
    int number = 0;
    // The limit must be the one used in Renderer::Step, or a copy with a very long number would be
    // worded differently.
    for (const char d : digits) number = std::min(kLargestRowOrColumn, number * 10 + (d - '0'));
    return number;
}

}  // namespace

int RenderFormulaWords(int pageTable, std::string_view formula, std::string& words,
                       std::span<const TableParamRecord> tables, std::string& cells) {
    Renderer(pageTable, tables).Run(Prepare(formula), words, cells);
    return 1;
}

int RenderFormulaWordsPattern(int pageTable, std::string_view formula, std::string& words,
                              std::span<const TableParamRecord> tables, std::string& cells,
                              FormulaWordsPattern& pattern) {
    pattern = FormulaWordsPattern{};
    // Upper-cased but with its blanks, because copies are compared before any blanks are removed.
    pattern.Source = text::UpperCase(formula);
    const std::string prepared = Prepare(formula);
    WordsRecording recording;
    const int runs = NumberRuns(prepared, recording.RunAt);
    recording.Fixed.assign(static_cast<std::size_t>(runs), false);
    Renderer(pageTable, tables, &recording).Run(prepared, words, cells);

    // Only a condition whose prepared text keeps every run of digits of the source (no blanks
    // joined two) and whose other bytes a copy cannot change otherwise.
    std::vector<int> sourceRuns;
    const bool plain = std::all_of(pattern.Source.begin(), pattern.Source.end(),
                                   [](char c) { return c >= ' ' && c <= '~' && c != kQuote; });
    // "A(1 2)" has two runs in the source but one once blanks are gone, so the run numbers would
    // not agree. The words and cells are complete at this point; only the pattern is left
    // unusable.
    if (!plain || !recording.Usable || NumberRuns(pattern.Source, sourceRuns) != runs) return 1;
    pattern.FixedRuns.resize(static_cast<std::size_t>(runs));
    for (std::size_t i = 0; i < prepared.size(); ++i) {
        const int run = recording.RunAt[i];
        // Collects the digits a fixed run must have. An entry left empty means that any number may
        // stand there.
        if (run >= 0 && recording.Fixed[static_cast<std::size_t>(run)]) pattern.FixedRuns[static_cast<std::size_t>(run)] += prepared[i];
    }
    std::size_t at = 0;
    for (const WordsRecording::Mark& mark : recording.Marks) {
        // Text between two marks becomes a literal piece; `at` is the end of what has been covered
        // so far.
        if (mark.Offset > at) pattern.Words.push_back({words.substr(at, mark.Offset - at), -1, -1});
        pattern.Words.push_back({std::string(), mark.Run, mark.Reference});
        at = mark.Offset + mark.Length;
    }
    if (at < words.size()) pattern.Words.push_back({words.substr(at), -1, -1});
    pattern.References = std::move(recording.References);
    // Set last, after the early return, so Usable is set only for a pattern whose pieces are
    // complete.
    pattern.Usable = true;
    return 1;
}

bool RenderFormulaWordsCopy(std::string_view copy, const FormulaWordsPattern& pattern, std::string& words,
                            std::string& cells) {
    // Every false return comes before words and cells are cleared, so the caller's strings are
    // unchanged and the formula can be rendered in full instead.
    if (!pattern.Usable) return false;
    // The copy's runs of digits; every other byte must be the pattern's (upper-cased).
    thread_local std::vector<std::string_view> runs;
    // The vector keeps its memory between calls on a thread. Its views point into `copy` and are
    // of use only during this call.
    runs.clear();
    const std::string& source = pattern.Source;
    std::size_t i = 0;
    for (std::size_t j = 0; j < source.size();) {
        // Runs match whatever their lengths, so the pattern of "A(9)" fits "A(10)"; i and j
        // therefore advance separately.
        if (IsAsciiDigitChar(source[j])) {
            const std::size_t start = i;
            while (i < copy.size() && IsAsciiDigitChar(copy[i])) ++i;
            if (i == start) return false;
            while (j < source.size() && IsAsciiDigitChar(source[j])) ++j;
            const std::string_view run = copy.substr(start, i - start);
            // The run is added only afterwards, so the size is the number of the current run.
            const std::string& fixed = pattern.FixedRuns[runs.size()];
            if (!fixed.empty() && run != fixed) return false;
            runs.push_back(run);
            continue;
        }
        // Only the copy's byte needs upper-casing, as Source already is.
        if (i >= copy.size() || static_cast<char>(text::UpperAscii(static_cast<std::uint8_t>(copy[i]))) != source[j]) return false;
        ++i;
        ++j;
    }
    // Text left over in the copy means that it is longer than the pattern and does not match.
    if (i != copy.size()) return false;

    const WordTexts& texts = Texts();
    words.clear();
    for (const FormulaWordsPattern::Piece& piece : pattern.Words) {
        if (piece.Run >= 0) {
            words += runs[static_cast<std::size_t>(piece.Run)];
        } else if (piece.Reference >= 0) {
            const FormulaWordsPattern::Reference& reference = pattern.References[static_cast<std::size_t>(piece.Reference)];
            words += reference.Before;
            // Read as a number, so "007" is worded as 7, while the cell list below keeps the
            // digits as typed. Renderer makes the same difference.
            AppendNumber(words, RunNumber(runs[static_cast<std::size_t>(reference.RowRun)]));
            words += texts.Row;
            // Without a column in the reference, the default found when the pattern was recorded
            // applies; 0 writes no column.
            const int column = reference.ColumnRun >= 0 ? RunNumber(runs[static_cast<std::size_t>(reference.ColumnRun)])
                                                        : reference.DefaultColumn;
            if (column != 0) {
                AppendNumber(words, column);
                words += texts.Column;
            }
        } else {
            words += piece.Text;
        }
    }
    // Each reference's cell once, in the order they stand.
    cells.clear();
    std::string cell;
    for (const FormulaWordsPattern::Reference& reference : pattern.References) {
        cell.clear();
        for (const FormulaWordsPattern::Piece& piece : reference.Cell) {
            cell += piece.Run >= 0 ? runs[static_cast<std::size_t>(piece.Run)] : std::string_view(piece.Text);
        }
        bool listed = false;
        for (std::size_t start = 0; start < cells.size() && !listed;) {
            std::size_t end = cells.find(';', start);
            // The last entry has no ';' behind it here, unlike in Renderer::AddCell, so the end of
            // the list closes it.
            if (end == std::string::npos) end = cells.size();
            listed = std::string_view(cells).substr(start, end - start) == cell;
            start = end + 1;
        }
        // Different runs can hold equal numbers in a copy, so references that were distinct in the
        // pattern may now name the same cell.
        if (listed) continue;
        if (!cells.empty()) cells += ';';
        cells += cell;
    }
    return true;
}

}  // namespace qv
