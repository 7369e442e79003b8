#pragma once
// The range pickers of the accumulation: "选择月份" (TTJYF, the months 01月 to 12月) and
// "选择季度" (TTJJD, the quarters 01季度 to 04季度). The person marks rows; 确定 gives the first
// and the last marked row (rows between them count whether marked or not). 确定 with no row
// marked does nothing: a range of no period means nothing to accumulate.

#include "platform/ui/TForm.h"

class QPushButton;

namespace qv {
class TMyStringGrid;
}

namespace qv::sumbrant {

class TRangePick : public ui::TForm {
public:
    TMyStringGrid* XZYF;
    QPushButton* OK;
    QPushButton* Exit;

    void OKClick();
    void ExitClick();

protected:
    // `rows` rows, each "%02d" + `unit` (GB2312).
    TRangePick(QWidget* parent, const char* caption, int rows, const char* unit);
    // Clears the marks, shows the form modally; true on 确定 with first and last (from 1).
    bool PickRange(int& first, int& last);
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    int rows_;
    std::string unit_;
    int first_ = 0;
    int last_ = 0;
    bool picked_ = false;
};

class TTJYF : public TRangePick {
public:
    explicit TTJYF(QWidget* parent = nullptr);
    bool PickMonthRange(int& first, int& last) { return PickRange(first, last); }
};

class TTJJD : public TRangePick {
public:
    explicit TTJJD(QWidget* parent = nullptr);
    bool PickQuarterRange(int& first, int& last) { return PickRange(first, last); }
};

}  // namespace qv::sumbrant
