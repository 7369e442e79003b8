#pragma once
// The header files of the header pages: read whole with their size checked, and written with
// the table directory's record so that a failure anywhere leaves the old files in place.

#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/headerlayout/HeaderMarks.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/RecordFileFormat.h"

namespace qv {

class WorkCopies;

// Files a header save puts in place with its own (a resize's renumbered directory and the
// compiled formulas it shifts), given the work copies and the record as saved; false (after its
// message) stops the save with nothing written.
using HeaderSaveAlong = std::function<bool(WorkCopies&, const TableParamRecord& saved)>;

// A field descriptor of a header file; the file lays the fields out one after another.
FieldDescriptor MakeField(std::string_view name, std::uint8_t type, int width);

// The descriptors of column items (HBT, LAYER, DEC, ATTRIB, WIDTH: the work block's only; a
// column header file has none) and of row items (ZBT, NUM, DEC, LEV: the row header file's and
// the work block's).
std::vector<FieldDescriptor> ColumnItemFields();
std::vector<FieldDescriptor> RowItemFields();

// The records of a header file, one after another; empty for a missing file. Nothing, after
// naming the file, when it did not read (its look-up, open or a record failed: "读文件错!") or
// is damaged (not at most `maximum` records of `recordLength` bytes, or cut short of them). `read`, when given, gets
// 1 for a file read, -ENOENT for a missing one, else what r_open::Open gives for the fault (0
// damage, -errno a read that failed), as FileOpenFaultText takes it.
std::optional<std::vector<std::uint8_t>> ReadHeaderRecords(std::string_view name, std::string_view folder,
                                                           int recordLength, int maximum, int* read = nullptr);

// How a header file is written: its records, descriptors and the block's user integers.
struct HeaderFileContent {
    int RecordLength = 0;
    std::vector<std::uint8_t> Records;   // whole records; none: the file is deleted
    std::vector<FieldDescriptor> Fields;
    int BlockKind = 0;                   // user integers 1 and 2 of a block; 0: left at 0
    int TextPosition = 0;
};

// Where the table directory's record goes; no name: no directory record is written.
struct DirectoryUpdate {
    std::string Name;
    std::string Folder;
    int Table = 0;
    TableParamRecord Record;
    HeaderSaveAlong Along;  // none: the header's files alone
    // The table's record as the form showed it: found otherwise under the run's hold (another
    // program saved it since), nothing is written and that is said.
    std::optional<TableParamRecord> Shown;
};

// Writes the header file `name` in `folder` (or deletes it when it holds no record) and the
// directory record, and `along`'s files, as one commit: every file is written beside its target
// first and all are put in place together, or none. False after naming the file not written
// (or after `along`'s message). `heldFd`: the header file as the page holds it since it read it,
// taken by the commit as the run's own hold.
bool WriteHeaderFiles(std::string_view name, std::string_view folder, const HeaderFileContent& content,
                      const DirectoryUpdate& directory, const std::function<bool(WorkCopies&)>& along = {},
                      int heldFd = -1);

// The items of a header file of `Item` records; none for a missing or refused file (more than
// `maximum` records among them). `read` as ReadHeaderRecords gives it.
template <class Item>
std::vector<Item> ReadHeaderItems(std::string_view name, std::string_view folder, int recordLength,
                                  int maximum = kMaxHeaderItems, int* read = nullptr) {
    std::vector<Item> items;
    if (name.empty() || folder.empty()) return items;
    const auto records = ReadHeaderRecords(name, folder, recordLength, maximum, read);
    if (!records) return items;
    for (std::size_t at = 0; at < records->size(); at += static_cast<std::size_t>(recordLength)) {
        items.push_back(Item::Decode(records->data() + at));
    }
    return items;
}

// A `read` of ReadHeaderRecords for a file refused (did not read, or damaged): that was said,
// naming it, and is no header without items to say again.
inline bool HeaderFileRefused(int read) { return read != 1 && read != -ENOENT; }

// How a header page's file read as the page loaded: Result 1 when it read, else as
// FileOpenFaultText takes it (0 damage, -ENOENT missing, -errno a read that failed).
struct HeaderFileRead {
    std::string Path;
    int Result = 1;
};

// What a header page saves: its file of `kind` (TempBlock for the work block) and, for the
// kinds with a table directory, the record copy with its new count.
struct HeaderSave {
    DefinitionPageKind Kind = DefinitionPageKind::TempBlock;
    std::string Name;
    HeaderFileContent Content;
    int Table = 0;
    TableParamRecord Record;
    HeaderSaveAlong Along;  // none: the header's files alone
    int HeldFd = -1;        // the header file as the page holds it since its load
    std::optional<TableParamRecord> Shown;  // as DirectoryUpdate's
};

template <class Item>
HeaderFileContent HeaderContent(const std::vector<Item>& items, int recordLength) {
    HeaderFileContent content;
    content.RecordLength = recordLength;
    content.Records.resize(items.size() * static_cast<std::size_t>(recordLength));
    for (std::size_t i = 0; i < items.size(); ++i) items[i].Encode(content.Records.data() + i * static_cast<std::size_t>(recordLength));
    return content;
}

// Writes what `save` holds; the result of the page's Save: 1 for the written work block, 0 for
// its failure; 0 for the written header (the record copy then takes the new record), 1 for its
// failure.
int SaveHeaderPage(const HeaderSave& save, TableParamRecord& record);

}  // namespace qv
