#pragma once
// "增减项目指标": items of the current task's definition (code fields, data rows and data
// columns of each table) marked on three pages; 裁减 copies databases of the current task into
// another task whose definition lacks the marked items, 增加 copies databases of another task
// into the current one, whose definition has them as new items. The copying is done by
// tables/dbmanage/IndicatorCopy.

#include <string>
#include <vector>

#include "core/progress/ProgressForm.h"
#include "tables/dbmanage/IndicatorCopy.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace qv {
class TCEOTabControl;
class TKvlAutoStringGrid;
}  // namespace qv

namespace orvenda {

class TDB_CJ : public qv::ProgressForm {
public:
    enum Page : int { kCodePage = 0, kRowPage, kColumnPage };

    explicit TDB_CJ(QWidget* parent = nullptr);
    ~TDB_CJ() override;

    void PrepareAndShow();
    bool LoadTableList();
    void StoreMarks();
    void ShowCodeFields();
    void ShowTableRows();
    void ShowTableColumns();

    const qv::IndicatorMarks& Marks() const { return marks_; }
    int CurrentTable() const { return current_; }  // index into Marks().Tables

    void ExitClick();
    void CjTabChanging(bool& allowChange);
    void CjTabChange();
    void BBListChange();
    void SzTableClick();
    void SzTableKeyDown();
    void SzTableKeyUp();
    void SzTableKeyPress(char& key);
    void CJClick();
    void ZJClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    // The marks of the page shown (nullptr on the code page without code fields).
    std::vector<std::uint8_t>* PageMarks();
    void ShowPage();
    void Toggle(int row, std::uint8_t mark);
    // Runs one direction: 裁减 (cut) or 增加 (add).
    void Run(bool cut);

    qv::IndicatorMarks marks_;
    std::vector<std::string> codeNames_;
    int current_ = 0;
    bool keyHeld_ = false;

    qv::TCEOTabControl* CjTab;
    qv::TKvlAutoStringGrid* SzTable;
    QComboBox* BBList;
    QPushButton* CJ;
    QPushButton* ZJ;
    QPushButton* Exit;
    QCheckBox* Tzbz;
};

}  // namespace orvenda
