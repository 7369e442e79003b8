#pragma once
// "运行单位设置": the running units of the current aggregation task edited as a list, one unit a
// row (name, code). The list is read whole from PARA\YXDW.QVH when the form opens and stored
// whole by 存盘; 读文件 takes units from another task or a block file, 写文件 writes them as a
// block, 打印 previews them.

#include <string>
#include <vector>

#include "core/blocks/ItemRecords.h"
#include "core/helpers/WorkCopies.h"
#include "platform/ui/TForm.h"

class QToolButton;

namespace qv {
class ParaEditGrid;
}

namespace qv::sumbrant {

class TSET_YXDW : public ui::TForm {
public:
    static constexpr int kNameColumn = 1;
    static constexpr int kCodeColumn = 2;

    explicit TSET_YXDW(QWidget* parent = nullptr);

    // Reads the list, held from this read, and shows the form modally; not shown after the list
    // did not read or another program holds it (said, naming the file).
    void ShowRunningUnits();

    ParaEditGrid* SzTable;
    QToolButton* Getfile;
    QToolButton* WriteFile;
    QToolButton* Printfile;
    QToolButton* Save;
    QToolButton* Arrow;
    QToolButton* Exit;

    void GetfileClick();
    void WriteFileClick();
    void PrintfileClick();
    void SaveClick();
    void ArrowClick();
    void ExitClick();
    void SzTableAddRow(int row);

    // The grid's rows into the unit table.
    void ReadGrid();
    // 'Y' saved (or nothing to save); 'C' refused (twin codes, a code that cannot name a file,
    // too many units, the list file not read when the form opened: said again) or not written.
    int SaveRunningUnits();
    // The units as the grid last gave them.
    const std::vector<RunningUnitRecord>& Units() const { return units_; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

private:
    // Holds and reads the list into units_; false after saying why not (unread_ keeps it).
    bool LoadUnits();
    int DataRows() const;
    // The empty last row dropped from the grid, the current row moving up when it was there.
    void DropLastGridRow();

    std::vector<RunningUnitRecord> units_;
    // The message of the list file when the form opened it and it did not read (or another
    // program held it): the grid holds none of its units, a save would replace or remove them
    // and a print would show none.
    std::string unread_;
    bool loaded_ = false;  // LoadUnits ran
    // The list file, held from the form's read to each save and after it until the form closes:
    // a save would put the list read here over another program's change made meanwhile.
    WorkCopies holds_;
};

}  // namespace qv::sumbrant
