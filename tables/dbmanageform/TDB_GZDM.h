#pragma once
// The main-code change "修改主代码": the units of one database edited in a work copy
// (DATA\DAT.$$$), forty rows at a time, main codes only; saved back, sorted by main code, only
// when no code occurs twice.

#include <cstdint>
#include <string>
#include <vector>

#include "core/progress/ProgressForm.h"
#include "core/store/r_open.h"

class QLineEdit;
class QPushButton;

namespace qv {
class TKvlAutoStringGrid;
}

namespace orvenda {

class TDB_GZDM : public qv::ProgressForm {
public:
    static constexpr int kListRows = 40;
    static constexpr int kRecordWindow = 200;

    explicit TDB_GZDM(QWidget* parent = nullptr);
    ~TDB_GZDM() override;

    void Execute(const std::string& database);
    void OpenWorkCopy();
    void ShowPage();
    // The work copy's unit count (0 without one); -1, said naming the copy, when a code of the
    // page was not stored.
    std::int32_t StorePage();
    bool SaveIfModified(const std::string& database);
    // 0 when the codes are unique, else the row to go to.
    int CheckDuplicates();


    void ExitClick();
    void OKClick();
    void SzTableTopLeftChangeding();
    void SzTableTopLeftChanged();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;
    void FormCloseQuery(bool& canClose) override;

private:
    // Closes the work copy and deletes it, open or not.
    void CloseWorkCopy();

    qv::r_open work_;
    std::string database_;
    std::uint16_t window_ = 0;
    std::uint16_t codeOffset_ = 0;
    std::uint16_t codeBytes_ = 0;  // the code field's bytes, its zero included
    std::uint16_t nameOffset_ = 0;
    std::uint16_t nameBytes_ = 0;
    int listedTop_ = 0;
    // Records of the page shown that did not read: their empty cells are no codes to store.
    std::vector<std::int32_t> unreadRecords_;

    qv::TKvlAutoStringGrid* SzTable;
    QLineEdit* Edit;
    QPushButton* OK;
    QPushButton* Exit;
};

}  // namespace orvenda
