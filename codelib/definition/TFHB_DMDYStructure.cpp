// The code-structure page: the code fields with their widths and enumerable digits, saved with
// the base tables' first field numbers, and the list of enumerable fields the meanings page
// chooses from.

#include <string>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>

#include "codelib/CodeStructureFile.h"
#include "codelib/definition/CodeMeaningPage.h"
#include "codelib/definition/TFHB_DMDY.h"
#include "core/blocks/BlockFile.h"
#include "core/context/TaskContext.h"
#include "core/defpages/HeaderFiles.h"
#include "core/defpages/PageCellText.h"
#include "core/defpageui/GridCells.h"
#include "core/layout/CodeStructure.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"

namespace orvenda {

using qv::Gb;

namespace {

// Handed to LayOutGrid for this page; the two format pages pass 72 and 74 in the same position.
constexpr int kStructureClipKind = 70;

void Say(int kind, const std::string& gbText) { qv::ShowCodedMessage(qv::kMsgNone, kind, "%s", gbText.c_str()); }

}  // namespace

// Returns the number of fields, or -1 when the file could not be read. The difference matters,
// because 0 is also what a valid empty structure gives.
int TFHB_DMDY::LoadStructure() {
    // Its bytes noted before the read (said when they did not read).
    const bool noted = shown_[kStructurePage].NoteOrSay(qv::CodeStructurePath());
    // Without a note of the bytes the file is not read at all, and the empty load only fills the
    // variable.
    qv::CodeStructureLoad load = noted ? qv::LoadCodeStructureForEditing() : qv::CodeStructureLoad{};
    if (!noted || load.Unread) {
        // Named, and the page only looked at: what is typed must not replace the file.
        if (noted) qv::ShowFileReadFault(qv::CodeStructurePath());
        structure_.clear();
        // The mark for too many fields is used here as well, since it is what makes the page one
        // for viewing only.
        tooLarge_[kStructurePage] = true;
        places_[kStructurePage] = {};
        return -1;
    }
    structure_ = std::move(load.Fields);
    tooLarge_[kStructurePage] = load.TooMany;
    places_[kStructurePage] = {};
    if (load.TooMany) {
        Say(qv::kMessageInformation, qv::FormatText(Gb("(%s)超过%d项,只能查看,不能修改").c_str(),
                                                    std::string(qv::kCodeStructureFile).c_str(), qv::kMaxStructureFields));
    }
    return static_cast<int>(structure_.size());
}

// Field i is shown in row i + 1, so the row number is also the field number used by the list of
// enumerable fields.
void TFHB_DMDY::ShowStructure() {
    using qv::CellAlign;
    using qv::CellCase;
    using qv::CellChars;
    LayOutGrid({{Gb("序号"), 40, CellAlign::Left, 0, CellCase::Normal, CellChars::Any},
                {Gb("字段名称"), 336, CellAlign::Left, 30, CellCase::Normal, CellChars::Any},
                {Gb("位数"), 100, CellAlign::Center, 2, CellCase::Normal, CellChars::Number},
                {Gb("可枚举部分"), 100, CellAlign::Center, 2, CellCase::Normal, CellChars::Number}},
               qv::kMaxStructureFields, kStructureClipKind, 1, static_cast<int>(structure_.size()));
    // A file with too many fields must not run past the last row of the grid, so the loop stops at
    // the limit too.
    for (std::size_t i = 0; i < structure_.size() && static_cast<int>(i) < qv::kMaxStructureFields; ++i) {
        const int row = static_cast<int>(i + 1);
        const qv::CodeStructureRecord& field = structure_[i];
        cells_->SetCell(1, row, field.Name);
        cells_->SetCell(2, row, std::to_string(field.Width));
        cells_->SetCell(3, row, std::to_string(field.EnumerableDigits));
    }
    RestorePlace(kStructurePage);
}

// Rebuilds structure_ from the cells, but only for a modified page that may be changed; otherwise
// the loaded fields stay. The place is remembered in both cases.
int TFHB_DMDY::ReadStructureGrid() {
    RememberPlace(kStructurePage);
    if (edit_.Modified() != kStructurePage || ReadOnlyPage(kStructurePage)) return static_cast<int>(structure_.size());
    std::vector<qv::CodeStructureRecord> fields;
    std::size_t used = 0;
    for (int row = 1; row < cells_->RowCount(); ++row) {
        qv::CodeStructureRecord field;
        field.Name = cells_->Cell(1, row);
        field.Width = qv::ClampInt16(qv::CellNumber(*cells_, 2, row));
        field.EnumerableDigits = qv::ClampInt16(qv::CellNumber(*cells_, 3, row));
        // The name is normalised for this test alone and stored as it stands in the cell. The test
        // comes before the move, after which field.Name must no longer be read.
        const bool blank = qv::NormalisedCell(*cells_, 1, row).empty() && field.Width == 0 && field.EnumerableDigits == 0;
        fields.push_back(std::move(field));
        // Empty rows after the last filled one are dropped and those in between are kept: fields
        // in rows 1 and 3 give three fields, so the third keeps its number.
        if (!blank) used = fields.size();
    }
    fields.resize(used);
    structure_ = std::move(fields);
    return static_cast<int>(structure_.size());
}

// Works on structure_, so the grid has to be taken first. Returns the row of the fault after
// saying it, or 0.
int TFHB_DMDY::CheckStructure() {
    const qv::StructureFault fault = qv::CheckCodeStructure(structure_);
    if (fault.Row != 0) Say(qv::kMessageError, fault.Message);
    return fault.Row;
}

// To the task, the write goes through the noted bytes of the file; to a block, the fields go into
// the temporary folder and the task's files are not written. The caller does the checking
// beforehand.
bool TFHB_DMDY::SaveStructure(bool toBlock) {
    if (!toBlock) {
        bool refused = false;
        std::string unwritten;
        // Another program's save since the load is said, and not written over.
        const qv::WriteBackFile::Saved saved =
            shown_[kStructurePage].Save([&] { return qv::SaveCodeStructure(structure_, &refused, &unwritten); });
        if (saved == qv::WriteBackFile::Saved::Yes) return true;
        // The writer fills both locals through the references it is given. With refused set this
        // method adds no message of its own; otherwise the file that could not be written is
        // named.
        if (saved == qv::WriteBackFile::Saved::Failed && !refused) Say(qv::kMessageError, qv::FileWriteFaultText(unwritten));
        return false;
    }
    if (structure_.empty()) return false;
    qv::HeaderFileContent block = qv::HeaderContent(structure_, qv::kCodeStructureLength);
    block.BlockKind = qv::kBlockCodeFields;
    block.TextPosition = 1;
    return qv::WriteHeaderFiles(qv::kWorkBlockName, qv::Context().TempFolder, block, {});
}

// Rebuilds the combo box from structure_ and keeps the chosen field if it is still enumerable.
// With fields 2 and 5 listed and 5 chosen, a new list of 5 alone gives keep = 0, so the choice
// moves from index 1 to 0. Fields are matched by number, not by name.
int TFHB_DMDY::ListEnumerableFields() {
    // Asked before enumerable_ is replaced, as the indexes of the old list mean nothing in the new
    // one.
    const int before = SelectedField();
    enumerable_ = qv::EnumerableFields(structure_);
    int keep = -1;
    {
        // Clearing and filling a combo box changes its current index and signals it. The blocker
        // holds these signals back until the scope ends, so no handler runs on a half-built list;
        // selected_ is therefore set by hand below.
        const QSignalBlocker block(Xzzd);
        Xzzd->clear();
        for (std::size_t i = 0; i < enumerable_.size(); ++i) {
            const int field = enumerable_[i];
            Xzzd->addItem(qv::ui::ToQString(qv::FormatText(" %d.%s", field, structure_[static_cast<std::size_t>(field - 1)].Name.c_str())));
            if (field == before) keep = static_cast<int>(i);
        }
        Xzzd->setCurrentIndex(keep >= 0 ? keep : enumerable_.empty() ? -1 : 0);
    }
    if (keep >= 0) {
        selected_ = keep;
        // The list stays; a new number of digits governs its next check.
        const int digits = structure_[static_cast<std::size_t>(before - 1)].EnumerableDigits;
        if (digits != meanings_->Digits()) meanings_->SelectField(before, digits);
    } else {
        // The field chosen before is gone, so the first one takes over, or -1 when none is left.
        // The remembered place belonged to the old field's meanings and is dropped.
        SelectMeaningField(enumerable_.empty() ? -1 : 0);
        places_[kMeaningPage] = {};
    }
    return static_cast<int>(enumerable_.size());
}

}  // namespace orvenda
