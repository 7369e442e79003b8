#pragma once
// What the unload/load forms and the install form share. `TransferDialog`: Esc closes, the
// copies report to a progress window of the form's own unless a caller gave one, and the list
// grid every one of them shows. `TransferTabsForm`: the shape of the unload/load forms: three
// tabs (unload, load, delete) whose marks show the current one, the target box with its label,
// the check box whose meaning follows the tab, the list grid that keeps its row and top row
// across tabs, OK and Exit; the tab handlers, the listing of a chosen source on the load tab
// and OK's dispatch to the floppy set or the folder route. The forms give their texts and the
// work of each route.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QtCore/QRect>

#include "controls/lists/ListGridsFwd.h"
#include "controls/small/SmallControlsFwd.h"
#include "core/helpers/HoldToReplace.h"
#include "core/progress/ProgressForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace orvenda {

class TransferDialog : public qv::ProgressForm {
public:
    void ExitClick();

protected:
    explicit TransferDialog(QWidget* parent);
    ~TransferDialog() override;

    void FormKeyPress(char& key) override;
    // A list grid at `place` with these column widths, one fixed row and column, whole rows
    // selected; `ScaleGrid` fits it to the screen's resolution and captions its fixed row.
    qv::TMyStringGrid* AddGrid(QWidget* parent, const char* name, const QRect& place, const std::vector<int>& widths);
    static void ScaleGrid(qv::TMyStringGrid& grid, const std::vector<const char*>& captions);
};

// How one unload/load form is laid out and captioned.
struct TransferTabsLayout {
    QRect client;                       // the form's client size
    int tabsHeight = 0;                 // the tab control's height
    std::array<const char*, 3> tabCaptions{};
    const char* targetName = "TO";      // the target box ("TO", "TOS")
    bool targetEditable = false;        // a folder may be typed into it
    int targetWidth = 200;
    int markLeft = 276;                 // the check box, from the page's left
    const char* gridName = "XZBB";
    std::vector<int> columnWidths;
    std::vector<const char*> columnCaptions;
    int buttonTop = 0;
    int okLeft = 0;                     // Exit stands 100 to its right
    // By tab; these are the floppy set's.
    std::array<const char*, 3> markCaptions{"删除软盘内容", "覆盖原有文件", "放入回收站"};
    // On the load tab a folder lists packages: one is chosen, and the focus follows the source.
    bool packagesFromFolder = false;
    // Every target is a floppy drive (A:\ and B:\ alike): the load tab never lists a folder.
    bool floppiesOnly = false;
};

class TransferTabsForm : public TransferDialog {
public:
    enum Tab : int { kUnloadTab = 0, kLoadTab = 1, kDeleteTab = 2 };

    // Reads the targets: "A:\", "B:\" when present, then the in/out folders when the form
    // offers them. False, after saying so and naming it, when the in/out folder list did not
    // read: the form is then not shown.
    bool ReadTargets();
    // The targets last read, into the list.
    void FillTargets();
    // The target checked in `mode` (0 a change, 1 before a load, 2 before an unload): 0 refused,
    // 1 the floppy set on A:, 2 a folder. A form whose every target is a floppy drive says 1.
    virtual int CheckTarget(int mode);

    void ZxCtrlChanging(bool& allowChange);
    void ZxCtrlChange();
    void OKClick();

protected:
    TransferTabsForm(QWidget* parent, const TransferTabsLayout& layout);
    ~TransferTabsForm() override;

    void FormCreate() override;
    void FormShow() override;

    // Rows of the grid: 0 the task's own, 1 the checked folder's. Returns the rows.
    virtual int ListRows(int source) = 0;
    // The task's rows as last listed: none opens the form on the load tab.
    virtual int TaskRowCount() const = 0;
    virtual int HelpOf(int tab) const = 0;
    // The work of OK on each tab, by the checked target's kind: kTargetFloppySet or
    // kTargetFolder (an unload hears of a refused target too).
    virtual void Unload(int kind) = 0;
    virtual int Load(int kind) = 0;
    // After a load of 1 or more, with the first target chosen again and the task's rows listed.
    virtual void AfterLoad() {}
    // Deletes what the tab says; true when the task has nothing left, so the form goes to the
    // load tab.
    virtual bool DeleteMarked() = 0;
    // The grid was enabled or disabled.
    virtual void GridStateChanged() {}
    // The unload works on the marked rows and none is marked.
    virtual bool NothingMarked() const { return false; }
    // A tab was entered and set up; a form with more controls than the shared ones sets them.
    virtual void TabEntered(int /*tab*/) {}

    // On the load tab: a checked folder lists its rows in the grid, anything else the task's
    // with the grid idle.
    void ListSourceOfLoadTab();
    // The floppy drive the chosen target names: 1 A:, 2 B:, 0 none.
    int ChosenFloppyDrive() const;
    void SelectFirstTarget();
    void ShowTab(int tab);
    // Neither a floppy drive nor a folder is offered and none is typed: says so and where one
    // is set.
    bool HasNoTarget() const;
    // Notes the task's table directory `path` before a listing of the task's rows reads it: a
    // load or delete that replaces or rewrites it later finds it as listed (the marks and the
    // person's choice were made on that list), else changes nothing and says so. False when it
    // did not read: said, naming it, nothing noted (the listing then shows no rows).
    bool NoteListedDirectory(const std::string& path);
    // The table directory as last listed; null when none was noted.
    const qv::ShownTarget* ListedDirectory() const { return listed_ ? &*listed_ : nullptr; }

    bool inOutPaths_ = true;
    std::vector<std::string> targets_;
    std::string checked_;
    int checkedKind_ = 0;

    qv::TCEOTabControl* ZxCtrl;
    QLabel* Label1;
    QComboBox* Target;
    QCheckBox* ProMark;
    qv::TMyStringGrid* Grid;
    QPushButton* OK;
    QPushButton* Exit;

private:
    TransferTabsLayout layout_;
    std::optional<qv::ShownTarget> listed_;
    int savedRow_ = 1;
    int savedTop_ = 1;
};

}  // namespace orvenda
