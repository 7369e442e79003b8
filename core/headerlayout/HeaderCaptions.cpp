/*
 * Turns a flat list of items with levels into one caption text per leaf column. The steps build on
 * each other: number the leaves, find how far each head reaches, sum the widths from the deepest
 * level up, derive line counts from the widths, even out the column heights, and only then write
 * the texts from the top level down. The item widths of the heads are overwritten on the way, so
 * the caller gets them back changed together with the captions.
 */
#include "core/headerlayout/HeaderCaptions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "core/headerlayout/CaptionLines.h"
#include "core/headerlayout/HeaderMarks.h"

namespace qv {
namespace {

constexpr int kMostLines = 3;

struct Placed {
    int Level = 0;      // without sign
    int FirstLeaf = 0;  // leaf columns from 0; FirstLeaf > LastLeaf: spans none
    int LastLeaf = -1;
    int Lines = 1;
};

}  // namespace

std::string HeaderSpanMarker(int firstColumn, int lastColumn) {
    char marker[32];
    // The remainders keep both numbers to four digits, so for columns from 0 the marker has the
    // fixed length of 10 bytes; column 12345 is written as 2345.
    std::snprintf(marker, sizeof marker, "%cZ%04d%04d", kHeaderMergeMark, firstColumn % 10000, lastColumn % 10000);
    return marker;
}

int LayoutHeaderLevels(std::vector<HeaderColumnItem>& items, std::vector<HeaderCellText>& captions, int firstColumn,
                       SpanFollowers followers) {
    captions.clear();
    const std::size_t count = items.size();
    std::vector<Placed> placed(count);
    int leaves = 0;
    // The ordered set lets widths be summed from the deepest level up and captions be written from
    // the top down.
    std::set<int> levels;
    for (std::size_t i = 0; i < count; ++i) {
        placed[i].Level = std::abs(ItemLevel(items[i]));
        levels.insert(placed[i].Level);
        if (items[i].Attrib == 'Z') {
            items[i].Width = 0;
        } else {
            // Leaves are numbered in item order and span just themselves; heads get their range
            // later from the leaves they enclose.
            placed[i].FirstLeaf = placed[i].LastLeaf = leaves++;
        }
    }
    if (leaves == 0) return 0;

    // A head spans the items after it up to the next item of its level or above.
    std::vector<std::size_t> spanEnd(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t j = i + 1;
        if (items[i].Attrib == 'Z') {
            while (j < count && placed[j].Level > placed[i].Level) ++j;
        }
        spanEnd[i] = j;
    }
    // Deepest level first, because a head may add up the widths of heads below it. Two leaves of 8
    // on level 3 give their level 2 head 16; with a level 2 leaf of 10 beside it, the level 1 head
    // gets 26.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        for (std::size_t i = 0; i < count; ++i) {
            if (items[i].Attrib != 'Z' || placed[i].Level != *level) continue;
            int width = 0;
            for (std::size_t j = i + 1; j < spanEnd[i]; ++j) {
                if (placed[j].Level == *level + 1) width += items[j].Width;
            }
            items[i].Width = static_cast<std::int16_t>(std::clamp(width, -32768, 32767));
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (items[i].Attrib != 'Z') continue;
        for (std::size_t j = i + 1; j < spanEnd[i]; ++j) {
            if (items[j].Attrib == 'Z') continue;
            // A last leaf below 0 means that none was found yet, so the first leaf is set once
            // while the last one moves on with the loop.
            if (placed[i].LastLeaf < 0) placed[i].FirstLeaf = placed[j].FirstLeaf;
            placed[i].LastLeaf = placed[j].LastLeaf;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const int width = items[i].Width;
        const int length = static_cast<int>(items[i].Caption.size());
        // The division rounds up: 25 bytes in a width of 10 take 3 lines. Without a width there is
        // nothing to divide by, and one line is assumed.
        placed[i].Lines = width > 0 ? std::clamp((length + width - 1) / width, 1, kMostLines) : 1;
    }

    // Every column stack gets the header's height: the leaf takes up what its heads leave.
    std::vector<int> stack(static_cast<std::size_t>(leaves), 0);
    for (std::size_t i = 0; i < count; ++i) {
        for (int leaf = placed[i].FirstLeaf; leaf <= placed[i].LastLeaf; ++leaf) {
            stack[static_cast<std::size_t>(leaf)] += placed[i].Lines;
        }
    }
    // The early return for a header without leaves guarantees that there is a maximum to take.
    const int height = *std::max_element(stack.begin(), stack.end());
    for (std::size_t i = 0; i < count; ++i) {
        // If a head of 1 line stands over a leaf of 2, the height is 3, and a one-line column
        // without a head is raised by 2.
        if (items[i].Attrib != 'Z') placed[i].Lines += height - stack[static_cast<std::size_t>(placed[i].FirstLeaf)];
    }

    captions.assign(static_cast<std::size_t>(leaves), HeaderCellText());
    // An empty section (a caption of no width) still counts: the next one needs its break.
    std::vector<bool> started(static_cast<std::size_t>(leaves), false);
    auto append = [&captions, &started](int leaf, const std::string& section) {
        HeaderCellText& text = captions[static_cast<std::size_t>(leaf)];
        if (started[static_cast<std::size_t>(leaf)]) text += kHeaderLevelBreak;
        started[static_cast<std::size_t>(leaf)] = true;
        text += section;
    };
    // Appending level by level keeps the sections of each leaf in order from the top.
    for (int level : levels) {
        for (std::size_t i = 0; i < count; ++i) {
            const Placed& at = placed[i];
            if (at.Level != level || at.FirstLeaf > at.LastLeaf) continue;
            std::string lines;
            SplitCaptionLines(items[i].Caption, lines, at.Lines, items[i].Width);
            // A head over a single column is written like a leaf, without a span marker.
            if (at.FirstLeaf == at.LastLeaf) {
                append(at.FirstLeaf, lines);
                continue;
            }
            const std::string marker =
                HeaderSpanMarker(firstColumn + at.FirstLeaf, firstColumn + at.LastLeaf);
            append(at.FirstLeaf, marker + lines);
            // A section of n lines holds n - 1 breaks, so a follower of a 3-line head gets two and
            // has the same height.
            const std::size_t breaks =
                followers == SpanFollowers::MarkerAlone ? 0 : static_cast<std::size_t>(at.Lines - 1);
            for (int leaf = at.FirstLeaf + 1; leaf <= at.LastLeaf; ++leaf) {
                append(leaf, marker + std::string(breaks, kHeaderLineBreak));
            }
        }
    }
    return height;
}

}  // namespace qv
