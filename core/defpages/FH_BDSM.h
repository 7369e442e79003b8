#pragma once
// The foot-text page of a table definition ("表底说明"): free lines printed below the table,
// kept upper-cased in FHBBDS/JBBBDS/CSBBDS. Lines of nothing but blanks at the end are not
// stored, and a text without any other line has no file.

#include <string>
#include <vector>

#include "core/defpages/PageLines.h"
#include "core/defpages/PageText.h"
#include "core/helpers/ShownFile.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

class FH_BDSM {
public:
    explicit FH_BDSM(DefinitionPageKind kind) : kind_(kind) {}

    // Keeps the table and a copy of its record; loads the foot text when its file exists. A file
    // that is there but does not read, or is damaged, is named (SourceUnread()).
    void Load(int table, const TableParamRecord& record);
    // Binds the editor, fills it and puts the caret at the top.
    void Attach(PageLines& editor);
    // The editor's lines into the page; false (lines kept) when the editor holds a character
    // that cannot be stored.
    bool ReadEditor();
    // Writes the foot text (with `toTemp` the work block TEMP\LSWJ) from the editor, or
    // removes it when no line holds more than blanks. Returns 1 with the flag, else 0; a
    // failed write (old file kept) returns 0 with the flag, else 1. Refused (1, the file named
    // again) without the flag while the file did not read: its lines would be lost.
    int Save(bool toTemp);
    // The foot text's file is there but did not read: the page holds none of it and is not to
    // be edited.
    bool SourceUnread() const { return unreadSource_.Unread(); }

    DefinitionPageKind Kind() const { return kind_; }
    int Table() const { return table_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    // The editors refresh it when the table's titles change.
    TableParamRecord& Record() { return record_; }
    PageLines* Editor() const { return editor_; }

private:
    DefinitionPageKind kind_;
    int table_ = 0;
    PageLines* editor_ = nullptr;
    std::vector<std::string> lines_;
    TableParamRecord record_;
    UnreadText unreadSource_;
    ShownFile shown_;  // the foot text file as it was loaded: a save refuses over another program's change since
};

}  // namespace qv
