/*
 * Lays out and draws a multi-level table header from entries that stand in reading order, a group
 * head before its children. DrawHeaderTree adds column widths up into the heads, evens out the
 * heights of the column stacks, gives the cells their rows and columns, and only then draws; each
 * step reads what the one before stored in the entries, so the order is fixed. WrapHeaderCellText
 * breaks a cell's text into centred lines, filling them from the end so that a short line falls on
 * top. Widths count bytes, a double-byte character taking two.
 */
#include "printing/pagelayout/HeaderTree.h"

#include <algorithm>
#include <map>

#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

int CeilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 1; }

int LinesFor(const std::string& text, int width) {
    if (text.empty() || width <= 0) return 1;
    return CeilDiv(static_cast<int>(text.size()), width);
}

// The number of high-bit bytes in text[from, to).
int HighBytes(const std::string& text, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from; i < to; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) ++n;
    }
    return n;
}

// Which of `slots` slots each of `lines` lines goes to.
std::vector<int> SpreadLines(int lines, int slots) {
    // Needs lines <= slots. `gap` empty slots go before each line and after the last, and `rest`
    // slots are left to hand out. Two lines in 5 slots: gap 3 / 3 = 1, rest 0, so they land in
    // slots 1 and 3.
    const int gap = (slots - lines) / (lines + 1);
    const int rest = (slots - lines) % (lines + 1);
    std::vector<int> at;
    int slot = 0;
    for (int k = 0; k < lines; ++k) {
        int before = gap;
        // With as many slots left over as lines, each line moves down one more; with one fewer,
        // each line but the first. Otherwise the first line takes half of them, rounded up, and
        // pushes the rest down: 3 lines in 4 slots have 1 over and land in 1, 2 and 3.
        if (rest == lines) {
            before += 1;
        } else if (rest == lines - 1) {
            before += k > 0 ? 1 : 0;
        } else if (k == 0) {
            before += CeilDiv(rest, 2);
        }
        slot += before;
        at.push_back(slot);
        ++slot;
    }
    return at;
}

// Fills `lines` lines of about c bytes from the end of the text; the rest that did not fit is
// left in `remaining`. Lines never begin inside a double-byte character.
std::vector<std::string> FillFromEnd(const std::string& text, int lines, int& giveBacks, std::string& remaining) {
    const int length = static_cast<int>(text.size());
    // Evened so that a line holds whole double-byte characters, then raised until the lines can
    // hold the text: 5 bytes on 2 lines give c = 2, which holds 4, so c becomes 4.
    int c = length / lines;
    if (c % 2 != 0) ++c;
    if (c * lines < length) c += 2;
    std::vector<std::string> out(static_cast<std::size_t>(lines));
    std::size_t end = text.size();
    giveBacks = 0;
    for (int k = 0; k < lines; ++k) {
        std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(std::max(c, 1)), end);
        std::size_t begin = end - take;
        // While `end` is a character boundary, an odd count of high-bit bytes means the slice
        // opens on a character's second byte; that byte goes to the line above, to join its first.
        // A one-byte slice is kept, as giving it back would leave the line empty.
        if (HighBytes(text, begin, end) % 2 != 0 && take > 1) {
            ++begin;
            ++giveBacks;
        }
        out[static_cast<std::size_t>(lines - 1 - k)] = text.substr(begin, end - begin);
        end = begin;
        const int m = static_cast<int>(end);
        if (m > 0 && c * k > m && (c * k) % m >= 2 * k + giveBacks && c > 2) c -= 2;
    }
    remaining = text.substr(0, end);
    return out;
}

// The front-to-back cut used when the balanced passes do not settle: whole characters up to the
// width per line, what does not fit the slots is dropped.
std::vector<std::string> FillFromFront(const std::string& text, int width, int lines) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size() && static_cast<int>(out.size()) < lines) {
        std::string line = qv::text::CutAt(std::string_view(text).substr(at), static_cast<std::size_t>(width));
        // An empty cut would not advance `at`, and the loop would never end.
        if (line.empty()) break;
        at += line.size();
        out.push_back(std::move(line));
    }
    return out;
}

}  // namespace

std::vector<std::string> WrapHeaderCellText(const std::string& source, int width, int lineCount) {
    // An odd width cannot be filled by double-byte characters, so the slots returned for width 9
    // are 8 bytes wide.
    if (width % 2 != 0) --width;
    if (width <= 0 || lineCount <= 0) return {};
    std::string text = source.empty() ? std::string("  ") : source;
    int lines = LinesFor(text, width);
    if (lines > lineCount) {
        text = qv::text::CutAt(text, static_cast<std::size_t>(width) * static_cast<std::size_t>(lineCount));
        lines = lineCount;
    }
    std::vector<std::string> filled;
    bool settled = false;
    // Each pass either adds a line or shortens the text, so a few passes settle any text.
    for (int pass = 0; pass < 2 * lineCount + 4 && !settled; ++pass) {
        int giveBacks = 0;
        std::string remaining;
        filled = FillFromEnd(text, lines, giveBacks, remaining);
        const bool fits = std::all_of(filled.begin(), filled.end(),
                                      [&](const std::string& l) { return static_cast<int>(l.size()) <= width; });
        // Bytes given back to the lines above can pile up until the top line has no room; they
        // show up in `remaining`. The cure is another line while a slot is free, and after that a
        // shorter text.
        if (remaining.empty() && fits) {
            settled = true;
        } else if (lines < lineCount) {
            ++lines;
        } else {
            const std::size_t shorter = text.size() - std::min<std::size_t>(text.size(), std::max(giveBacks, 1));
            text = qv::text::CutAt(text, shorter);
        }
    }
    if (!settled) filled = FillFromFront(text, width, lineCount);

    std::vector<std::string> slots(static_cast<std::size_t>(lineCount));
    const std::vector<int> at = SpreadLines(static_cast<int>(filled.size()), lineCount);
    for (std::size_t k = 0; k < filled.size(); ++k) {
        // Half of the spare width goes in front, rounded down; the loop below fills up the end of
        // the slot.
        const int pad = std::max(0, (width - static_cast<int>(filled[k].size())) / 2);
        const int slot = std::clamp(at[k], 0, lineCount - 1);
        slots[static_cast<std::size_t>(slot)] = std::string(static_cast<std::size_t>(pad), ' ') + filled[k];
    }
    for (std::string& slot : slots) {
        if (static_cast<int>(slot.size()) < width) slot.append(static_cast<std::size_t>(width) - slot.size(), ' ');
    }
    return slots;
}

int DrawHeaderTree(qv::print::PrintCanvas& canvas, const HeaderMetrics& metrics, std::vector<HeaderTreeEntry>& entries,
                   int y0) {
    const int n = static_cast<int>(entries.size());
    auto failed = [] {
        qv::ShowCodedMessage(0, qv::kMessageError, "%s", qv::Gb("层次错").c_str());
        return 0;
    };
    int maxLevel = 0;
    int total = 0;
    for (const HeaderTreeEntry& e : entries) {
        if (e.level < 1) return failed();
        // `total` is the header's full span, each visible column taking its width plus one blank
        // on either side.
        if (e.attrib != 'Z') {
            maxLevel = std::max(maxLevel, e.level);
            total += e.width + 2;
        }
    }
    // Levels present, deepest first: a level no entry has holds no run.
    std::vector<int> levels;
    for (const HeaderTreeEntry& e : entries) levels.push_back(e.level);
    std::sort(levels.begin(), levels.end(), std::greater<>());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    auto levelAt = [&](int i) { return i >= 0 && i < n ? entries[static_cast<std::size_t>(i)].level : 0; };

    // Deepest level first, because a head must have its full span before it is summed into its own
    // parent.
    for (int level : levels) {
        if (level > maxLevel) continue;
        for (int i = n - 1; i >= 0;) {
            if (entries[static_cast<std::size_t>(i)].level != level) {
                --i;
                continue;
            }
            int s = 0;
            int start = i;
            while (start >= 0 && entries[static_cast<std::size_t>(start)].level == level) {
                s += entries[static_cast<std::size_t>(start)].width + 2;
                --start;
            }
            const int p = start;  // the entry just before the run; -1 when the run begins the page
            if (p >= 0) {
                if (levelAt(p) < level) {
                    // The head's own two blanks are part of its span: children of 4 and 6 take 6 +
                    // 8 = 14, so the head gets 12.
                    entries[static_cast<std::size_t>(p)].width += s - 2;
                } else {
                    int q = p - 1;
                    while (q >= 0 && levelAt(q) >= level) --q;
                    // The run follows a deeper entry, so its head also owns an earlier run that
                    // has the two blanks taken off already or will have; this one counts in full.
                    if (q >= 0) entries[static_cast<std::size_t>(q)].width += s;
                }
            }
            i = start;
        }
    }
    int top = 0;
    for (const HeaderTreeEntry& e : entries) {
        if (e.level == 1) top += e.width + 2;
    }
    // A column with no head above it on this page is missing from `top`, and a head without
    // children adds two blanks that no column has. The widths in `entries` are already changed
    // when this fails.
    if (top != total) return failed();

    // Text lines alternate with blank rows: 1, 2 or 3 lines need 1, 3 or 5 rows.
    for (HeaderTreeEntry& e : entries) e.textRows = 2 * std::min(LinesFor(e.text, e.width), 3) - 1;

    // Every visible column's stack of cells ends on the same row.
    auto stackHeight = [&](int i) {
        int height = entries[static_cast<std::size_t>(i)].textRows;
        int want = entries[static_cast<std::size_t>(i)].level - 1;
        for (int q = i - 1; q >= 0 && want >= 1; --q) {
            const HeaderTreeEntry& a = entries[static_cast<std::size_t>(q)];
            if (a.attrib == 'Z' && a.level == want) {
                height += a.textRows + 1;
                --want;
            }
        }
        return height;
    };
    int most = 0;
    // The first pass finds the tallest stack but can only raise a column to the tallest seen so
    // far: heights 3, 5, 1 become 3, 5, 5. The second pass raises the first to 5 too. Only visible
    // columns grow; heads keep their rows.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < n; ++i) {
            if (entries[static_cast<std::size_t>(i)].attrib == 'Z') continue;
            const int height = stackHeight(i);
            if (pass == 0) most = std::max(most, height);
            entries[static_cast<std::size_t>(i)].textRows += most - height;
        }
    }
    const int headerRows = most + 2;

    std::map<int, int> nextFree;
    std::map<int, int> ancestorRows;
    for (int i = 0; i < n; ++i) {
        HeaderTreeEntry& e = entries[static_cast<std::size_t>(i)];
        if (e.level == 1) ancestorRows.clear();
        e.topRow = 1;
        for (int l = 1; l < e.level; ++l) {
            auto it = ancestorRows.find(l);
            e.topRow += (it == ancestorRows.end() ? 0 : it->second) + 1;
        }
        e.bottomRow = e.topRow + e.textRows + 1;
        e.firstColumn = nextFree[e.level] + 1;
        e.lastColumn = e.firstColumn + e.width + 3;
        nextFree[e.level] = e.lastColumn - 2;
        const int nextLevel = levelAt(i + 1);
        // The next entry is no child of this one, so the levels from its own downwards continue
        // right of this cell. Before a child they stay where they are, which puts the first child
        // under its head's left edge.
        if (nextLevel <= e.level) {
            for (int l = nextLevel; l <= maxLevel; ++l) nextFree[l] = nextFree[e.level];
        }
        ancestorRows[e.level] = e.textRows;
    }

    const int h = metrics.lineHeight;
    const int cw = metrics.charWidth;
    const int unit = headerRows < 4 ? h : metrics.rowUnitLarge;
    for (const HeaderTreeEntry& e : entries) {
        const int left = e.firstColumn * cw + metrics.leftEdge;
        const int right = left + (e.width + 2) * cw;
        const int cellTop = y0 + (e.topRow - 1) * unit;
        const int bottom = cellTop + (e.textRows + 1) * unit;
        canvas.MoveTo(left, bottom);
        canvas.LineTo(right, bottom);
        // The last column's right edge equals `total`; that line belongs to the outer frame, which
        // the caller draws.
        if (e.firstColumn + e.width + 1 < total) {
            canvas.MoveTo(right, cellTop);
            canvas.LineTo(right, bottom);
        }
        const int rows = e.textRows;
        const int t = std::max(1, std::min(LinesFor(e.text, e.width), (rows + 1) / 2));
        const std::vector<std::string> slots = WrapHeaderCellText(e.text, e.width, t);
        int s = 0;
        int k = 1;
        if (t == 1) {
            s = CeilDiv(rows - 1, 2);
        } else {
            int d = rows - 2 * t - 1;
            // `k` is the number of blank rows between lines. Two lines in 7 rows: d = 2, one step
            // gives k = 2 and d = 1, so s = 2 and the lines stand in rows 2 and 5. With t >= 2
            // each step lowers d, so the loop ends.
            while (d > t - 1) {
                d -= t - 1;
                ++k;
            }
            s = (2 * t - 1 < rows ? 1 : 0) + (d > 0 ? CeilDiv(d, 2) : 0);
        }
        for (std::size_t j = 0; j < slots.size(); ++j) {
            if (slots[j].find_first_not_of(' ') == std::string::npos) continue;
            const int row = s + static_cast<int>(j) * (k + 1);
            canvas.TextOut(left + cw, y0 + (e.topRow + row - 1) * unit + (unit + 1) / 2, slots[j]);
        }
    }
    return y0 + (most + 1) * unit;
}

}  // namespace qv
