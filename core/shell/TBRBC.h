#pragma once
// The dialog "报入报出路径设置": the in/out folders (core/inout) as a list of up to ten rows.
// Confirming checks and normalises every folder typed and stores the list; a folder refused, or
// a list that cannot be stored, keeps the dialog open with the rows as typed. A list that did
// not read, or is damaged, is said naming the file, and the dialog does not open over it.

#include <string>
#include <vector>

#include "core/helpers/WriteBackFile.h"
#include "platform/ui/TForm.h"

class QLabel;
class QPushButton;

namespace qv {
class ParaEditGrid;
}

namespace qv::orvenda {

class TBRBC : public ui::TForm {
public:
    static constexpr int kHelpContext = 15500;

    explicit TBRBC(QWidget* parent = nullptr);

    // Reads the list and shows the dialog over it; 0, said, when the list did not read.
    int ShowIfRead();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    void OKClick();
    void ExitClick();
    void SzTableAddRow(int row);

    QLabel* Title;
    ParaEditGrid* SzTable;
    QPushButton* OK;
    QPushButton* Exit;
    std::vector<std::string> paths_;  // the list read, shown when the dialog opens
    WriteBackFile shown_;             // the list's file as it was read
};

}  // namespace qv::orvenda
