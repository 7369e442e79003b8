#pragma once
// "数据格式转换": one running unit's fixed tables of the current period written to text files
// DATA\QVMS<T><nnn>.TXT for other software, or read back from them. The work is done by
// aggregation/tables/upload.

#include <vector>

#include "platform/ui/TForm.h"

class QComboBox;
class QToolButton;

namespace qv {
class TMultiBaseEdit;
class TMyStringGrid;
class TUpDown;
}  // namespace qv

namespace qv::sumbrant {

class TDBZH : public ui::TForm {
public:
    explicit TDBZH(QWidget* parent = nullptr);
    ~TDBZH() override;

    QComboBox* GS;
    TMultiBaseEdit* ZFWS;
    TUpDown* ZFWS_UP;
    TMyStringGrid* XZDW;
    TMyStringGrid* XZBB;
    QToolButton* Start;
    QToolButton* Exit;

    // Fills the units and the fixed tables and shows the form modally; not shown after the units
    // or the tables did not read (said, naming the file).
    void ShowFormatConversion();
    bool FillUnitList();
    bool FillTableList();

    void StartClick();
    void ExitClick();

    // By table row - 1: the table number.
    const std::vector<int>& RowTables() const { return tables_; }
    // What the last 开始 gave: the tables converted, -1 when a file did not read (said), 0 when
    // it ran nothing.
    int LastConverted() const { return lastConverted_; }

protected:
    void FormCreate() override;
    void FormKeyPress(char& key) override;

private:
    std::vector<int> tables_;
    int lastConverted_ = 0;
};

}  // namespace qv::sumbrant
