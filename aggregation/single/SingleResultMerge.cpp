/*
 * Merges several results of one table into a target, either by appending their records or by
 * summing their double fields row by row. All sources are opened and their field maps made before
 * the target's work file exists, and they stay open until the merge ends. The records are then
 * read in blocks into one shared buffer and converted or added from there. The outcome separates a
 * source that could not be read from a target that could not be written.
 */
#include "aggregation/single/SingleResultMerge.h"

#include <algorithm>
#include <utility>

#include "aggregation/single/SingleResultData.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"

namespace qv::sumbrant {

namespace single_merge_detail {

// Counts records and not bytes, so the buffers grow with the record length: 200-byte records make
// blocks of 204800 bytes.
constexpr int kMergeBlockRecords = 1024;

// One source opened with its own fields.
struct MergeSource {
    r_open File;
    std::vector<FieldDescriptor> Fields;
    int Length = 0;
    int Count = 0;
    std::vector<int> Map;  // per field of the layout, the source field it takes

    bool Open(std::string_view folder, const std::string& name) {
        // Both 0 and negative results of Open mean that the source cannot be used.
        if (File.Open(name, folder, kAccessRead) <= 0) return false;
        bool ok = true;
        Fields = SingleResultFileFields(File, ok);
        Length = File.RecordLength();
        // A source without records is still accepted; it simply contributes nothing to the merge.
        Count = std::max<int>(File.RecordCount(), 0);
        return ok && Length > 0;
    }
};

}  // namespace single_merge_detail


SingleMergeOutcome MergeSingleResults(std::string_view folder, const SingleResultLayout& layout,
                                      const std::vector<std::string>& sources, std::string_view target,
                                      int heldFd) {
    SingleMergeOutcome outcome;
    // Returns with Written false and no source named, as no source is at fault.
    if (!layout.Usable()) return outcome;
    const int length = layout.RecordLength();
    // Checked before anything is written, so an unreadable source leaves no half merge.
    std::vector<single_merge_detail::MergeSource> opened(sources.size());
    for (std::size_t s = 0; s < sources.size(); ++s) {
        if (!opened[s].Open(folder, sources[s])) {
            outcome.Unreadable = sources[s];
            return outcome;
        }
        opened[s].Map = MapSingleResultFields(opened[s].Fields, static_cast<std::size_t>(opened[s].Length),
                                              layout.Fields, static_cast<std::size_t>(length));
    }
    std::vector<std::uint8_t> from;
    // All sources share `from`, so each call discards the block read before it. Spans given out by
    // sourceRecord hold only until the next call.
    auto readSource = [&](single_merge_detail::MergeSource& source, int first, int k) {
        from.assign(static_cast<std::size_t>(k) * static_cast<std::size_t>(source.Length), 0);
        return ReadSingleRecordsFrom(source.File, first, from.data(), k);
    };
    auto sourceRecord = [&](const single_merge_detail::MergeSource& source, int i) {
        return std::span<const std::uint8_t>(from.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(source.Length),
                                             static_cast<std::size_t>(source.Length));
    };

    // The number of sources is no valid index and stands for "no source failed".
    std::size_t failed = sources.size();
    const bool written = WriteSingleResultWith(folder, target, layout, [&](r_open& work) {
        SingleResultRecords block{length, 0, {}};
        if (layout.Floating) {
            // Runs on across the sources, while `first` starts again at 1 for each. Sources of 3
            // and 2 records land at 1 to 3 and 4 to 5; one of 2500 records is moved as 1024, 1024
            // and 452.
            int next = 1;
            for (std::size_t s = 0; s < opened.size(); ++s) {
                for (int first = 1; first <= opened[s].Count; first += single_merge_detail::kMergeBlockRecords) {
                    const int k = std::min(single_merge_detail::kMergeBlockRecords, opened[s].Count - first + 1);
                    if (!readSource(opened[s], first, k)) {
                        failed = s;
                        return false;
                    }
                    block.Resize(k);
                    for (int i = 0; i < k; ++i) {
                        ConvertSingleResultRecord(opened[s].Fields, sourceRecord(opened[s], i), layout.Fields,
                                                  {block.Record(i), static_cast<std::size_t>(length)}, opened[s].Map);
                    }
                    if (work.WriteRecords(next, block.Bytes.data(), k) != k) return false;
                    next += k;
                }
            }
            return true;
        }
        // A fixed table's totals are held in memory for all rows, starting from zero, and written
        // only once every source has been added.
        SingleResultRecords sum{length, 0, {}};
        sum.Resize(layout.Rows);
        for (std::size_t s = 0; s < opened.size(); ++s) {
            // The number fields that take a value from this source: (new position, old position).
            std::vector<std::pair<std::size_t, std::size_t>> adds;
            for (std::size_t k = 0; k < layout.Fields.size(); ++k) {
                const int old = opened[s].Map[k];
                // Only double fields are summed. A field that finds no counterpart in this source
                // keeps the total of the other sources.
                if (layout.Fields[k].Type != kFieldDouble || old < 0) continue;
                adds.emplace_back(layout.Fields[k].First - 1u, opened[s].Fields[static_cast<std::size_t>(old)].First - 1u);
            }
            // With 10 rows in the layout and 7 records in the source, rows 8 to 10 keep their
            // totals; records beyond the layout's rows are not read.
            const int rows = std::min(layout.Rows, opened[s].Count);
            for (int first = 1; first <= rows; first += single_merge_detail::kMergeBlockRecords) {
                const int k = std::min(single_merge_detail::kMergeBlockRecords, rows - first + 1);
                if (!readSource(opened[s], first, k)) {
                    failed = s;
                    return false;
                }
                for (int i = 0; i < k; ++i) {
                    const std::uint8_t* in = sourceRecord(opened[s], i).data();
                    // `first` is a 1-based record number and Record takes a 0-based index: the
                    // second block starts at record 1025, which is index 1024.
                    std::uint8_t* total = sum.Record(first - 1 + i);
                    for (const auto& [to, old] : adds) le::PutDouble(total + to, le::GetDouble(total + to) + le::GetDouble(in + old));
                }
            }
        }
        // A table without rows writes no records and still counts as a success, leaving a target
        // with descriptors only.
        return layout.Rows == 0 || work.WriteRecords(1, sum.Bytes.data(), layout.Rows) == layout.Rows;
    }, heldFd);
    // `failed` is set by read failures alone. When the write fails, Unreadable stays empty and
    // Written is false, which is how a caller tells the two apart.
    if (failed < sources.size()) outcome.Unreadable = sources[failed];
    outcome.Written = written;
    return outcome;
}

}  // namespace qv::sumbrant
