#pragma once
// What the two header pages (横表头 and 纵表头) share: the page kind, the table and its directory
// record, the items typed in the grid, and loading and saving them as the header file of the
// kind (or the work block LSWJ). A page says what differs: its item, file name, fields, block
// kind and how the count it stores in the record is taken.

#include <array>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "core/defpages/GridPage.h"
#include "core/defpages/HeaderFiles.h"
#include "core/helpers/WriteBackFile.h"
#include "core/headerlayout/HeaderMarks.h"
#include "core/headerlayout/PageKinds.h"
#include "core/store/RecordFileFormat.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/PageMessages.h"
#include "platform/files/HostPath.h"

namespace qv {

template <class Item>
class HeaderPage : public GridPage {
public:
    using FileNameOf = std::string (*)(DefinitionPageKind, int, char);

    // How a page's items are stored.
    struct Storage {
        FileNameOf fileName;
        int itemLength;
        std::vector<FieldDescriptor> fields;
        bool fieldsInHeaderFile;  // false: the fields go to the work block only
        int blockKind;
        // Sets the count the directory record keeps for these items.
        void (*setCount)(TableParamRecord&, const std::vector<Item>&, char typeLetter);
        // The most items a file may hold; a longer one is refused.
        int maxItems = kMaxHeaderItems;
    };

    virtual ~HeaderPage() = default;

    int Kind() const { return kind_; }
    int Table() const { return table_; }
    int Count() const { return static_cast<int>(items_.size()); }
    const std::vector<Item>& Items() const { return items_; }
    std::vector<Item>& Items() { return items_; }
    // How the header file read at the last Load: its path and 1 when it read (or is missing and
    // the record counts no items), else as ReadHeaderRecords gives it, -ENOENT for a missing file
    // the record counts items of. A page that did not read shows no items, which are not none.
    const HeaderFileRead& FileRead() const { return read_; }
    // Files the next saves put in place with the header's (none when empty).
    void SetSaveAlong(HeaderSaveAlong along) { along_ = std::move(along); }
    // For a form that loads the page with the table's record as the directory held it: each save
    // finds it so, else writes nothing and says so (another program saved it since).
    void SaveOverRecordAsShown() { overShown_ = true; }
    // The record copy; after a save it holds the new item count (and criterion width).
    const TableParamRecord& Record() const { return record_; }
    TableParamRecord& Record() { return record_; }

    // Keeps the table number and the record; reads the header file unless the table has no
    // structure. Returns the count.
    virtual int Load(int table, const TableParamRecord& record) = 0;
    // Lays the cells out (widths for 96 pixels per inch scaled to `pixelsPerInch`) and fills
    // them; restores the remembered position.
    virtual void ShowInGrid(int pixelsPerInch, PageCells& cells) = 0;
    // Without the flag: checks, writes the header file and the directory record; 0, the bad
    // row, or 1 after its message. With it: the work block LSWJ.
    virtual int Save(bool toTempBlock) = 0;
    // Blocks of the grid's rows for the editor's status line; the number of blocks.
    virtual int MeasureBlocks(char mark, std::array<int, 10>& out) const = 0;
    // The cells back into the items; the count is the last used row.
    virtual void ReadGrid() = 0;
    // The first bad row after its message, or 0.
    virtual int ValidateItems() = 0;
    // ReadGrid and ValidateItems.
    int Check() {
        ReadGrid();
        return ValidateItems();
    }

protected:
    explicit HeaderPage(int kind) : kind_(kind) {}

    char TypeLetter() const { return record_.Type; }

    // Keeps the table number and the record; reads the header file unless the table has no
    // structure. Returns the count.
    int LoadItems(int table, const TableParamRecord& record, const Storage& storage) {
        table_ = table;
        record_ = record;
        ResetPosition();
        items_.clear();
        read_ = {};
        if (record_.Structure == 0) return 0;
        const auto kind = static_cast<DefinitionPageKind>(kind_);
        const std::string name = storage.fileName(kind, table_, TypeLetter());
        const std::string folder = PageFolder(kind);
        if (name.empty() || folder.empty()) return 0;
        read_.Path = files::JoinWindowsPath(folder, name);
        // Held from this read to the page's save: another program's header saved meanwhile would
        // go under it. One another program holds for writing is said to be in use, unread.
        switch (shown_.Take(read_.Path)) {
        case WriteBackFile::Taken::Held:
        case WriteBackFile::Taken::Missing:
            break;
        case WriteBackFile::Taken::InUse:
            ShowFileInUseAtOpen(read_.Path);
            read_.Result = -EACCES;
            return 0;
        case WriteBackFile::Taken::Unread:
            ShowFileReadFault(read_.Path);
            read_.Result = -EIO;
            return 0;
        }
        items_ = ReadHeaderItems<Item>(name, folder, storage.itemLength, storage.maxItems, &read_.Result);
        if (read_.Result == -ENOENT) {
            // Missing is no header yet, unless the record counts more than no items give: then
            // the file that held them is gone.
            TableParamRecord none = record_;
            storage.setCount(none, {}, TypeLetter());
            if (record_.Rows <= none.Rows && record_.Columns <= none.Columns) read_.Result = 1;
        }
        return Count();
    }

    // Without the flag: checks, writes the header file and the directory record; 0, the bad
    // row, or 1 after naming the file not written (old files kept). With it: the work block LSWJ
    // without checking; 1 when written, 0 when there is no item or the write failed.
    int SaveItems(bool toTempBlock, const Storage& storage) {
        // The check reads the grid and leaves the items tidied.
        if (!toTempBlock) {
            if (const int bad = Check()) return bad;
        } else {
            ReadGrid();
        }
        if (toTempBlock && items_.empty()) return 0;
        HeaderSave save;
        save.Kind = toTempBlock ? DefinitionPageKind::TempBlock : static_cast<DefinitionPageKind>(kind_);
        save.Name = storage.fileName(save.Kind, table_, TypeLetter());
        save.Content = HeaderContent(items_, storage.itemLength);
        if (toTempBlock || storage.fieldsInHeaderFile) save.Content.Fields = storage.fields;
        if (toTempBlock) {
            save.Content.BlockKind = storage.blockKind;
            save.Content.TextPosition = 1;
        }
        save.Table = table_;
        save.Record = record_;
        storage.setCount(save.Record, items_, TypeLetter());
        if (toTempBlock) return SaveHeaderPage(save, record_);
        save.Along = along_;
        if (overShown_) save.Shown = record_;  // another program's save of it since is not written over
        // The header file is held from the load to the commit, and again after it, for the next
        // save; one another program removed or replaced meanwhile, or made where there was none,
        // is said and not written over.
        const std::string path = files::JoinWindowsPath(PageFolder(save.Kind), save.Name);
        if (shown_.Path() != path && !shown_.TakeToSaveOrSay(path)) return 1;
        int saved = 1;
        if (shown_.Save([&] { return (saved = SaveHeaderPage(save, record_)) == 0; }) == WriteBackFile::Saved::Refused) return 1;
        return saved;
    }

    int kind_;
    int table_ = 0;
    TableParamRecord record_;
    std::vector<Item> items_;
    HeaderFileRead read_;
    HeaderSaveAlong along_;
    bool overShown_ = false;
    WriteBackFile shown_;  // the header file, from its load to each save
};

}  // namespace qv
