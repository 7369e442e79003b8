#pragma once
// "多表打印设置": the page settings asked once for a print run over several tables, sheets or
// result files, which then print without preview. The caller makes the dialog, calls Execute and
// frees it; the same dialog serves the aggregation program.

#include <QtCore/QString>

#include "platform/ui/TForm.h"
#include "printing/pagelayout/PrintSettings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv {

class GbEditRule;
class TMultiBaseEdit;
class TUpDown;

class TDYJCHJ2 : public ui::TForm {
public:
    // The date takes this many GB2312 bytes (the record's text and its terminating zero).
    static constexpr int kDateBytes = PrintSettings::kDateWidth - 1;

    explicit TDYJCHJ2(QWidget* parent = nullptr);
    ~TDYJCHJ2() override;

    // Shows the dialog; 1 when confirmed with 确定, the record zero-filled and filled from the
    // controls; 0 otherwise, the record untouched.
    int Execute(PrintSettings& settings);
    // 制表方式, 页码打印位置, 日期打印位置 and 页码连续 mean nothing to a print that lays out its
    // own sheet; such a caller disables them before Execute.
    void SetTableControlsEnabled(bool enabled);

    void OKClick();
    void ExitClick();
    void PrnSetupClick();

protected:
    void FormKeyPress(char& key) override;

private:
    TMultiBaseEdit* NumberEdit(const char* editName, const char* spinName, const char* label, int y, int minimum,
                               int position, TUpDown*& updown);
    QComboBox* List(const char* name, const char* label, int y, std::initializer_list<const char*> items);

    bool confirmed_ = false;

    TMultiBaseEdit* COPYS;
    TUpDown* COPYS_UD;
    TMultiBaseEdit* TOPROW;
    TUpDown* TOPROW_UD;
    TMultiBaseEdit* LEFTCHAR;
    TUpDown* LEFTCHAR_UD;
    QComboBox* ZBFS;
    QComboBox* YMDYWZ;
    QComboBox* RQDYWZ;
    QLineEdit* DATE;
    GbEditRule* dateRule_;
    QComboBox* BBWZ;
    QCheckBox* YMLX;
    QPushButton* PrnSetup;
    QPushButton* OK;
    QPushButton* Exit;
};

}  // namespace qv
