#pragma once
// The single-unit code editor "代码单户编辑": the code fields of one enterprise one below the
// other, each with its name and an editor (a drop-down list for a fully enumerable field),
// checked against the code audit rules and the enumerations before they are stored. The data
// collection form (change codes, add a unit), the code editor and the unit table editor's code
// query each run it on a fresh form, then read the record number it ended on and the changed
// and accepted flags.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/CodeStructure.h"
#include "core/store/r_open.h"
#include "platform/ui/TForm.h"
#include "printing/pagelayout/PrintSettings.h"
#include "tables/codecheck/UnitCodeLayout.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace qv {
class GbEditRule;
}

namespace orvenda {

class TDHDM : public qv::ui::TForm {
public:
    static constexpr int kRows = qv::kMaxUnitCodeFields;
    static constexpr int kRowHeight = 26;

    explicit TDHDM(QWidget* parent = nullptr);
    ~TDHDM() override;

    // The label and the name box above the fields ("当前数据库" and the database's name); the
    // designed ones name a code library.
    void SetSource(std::string_view gbLabel, std::string_view gbName);

    // Shows the first `fieldCount` fields of `structure` for the code part of `record` modally
    // and returns the record number current when it closed. With `file` (the open database or
    // code library `record` was read from) the user steps through it, and each step first saves
    // the shown unit; without, only `record` is edited, and Accepted() says whether it was
    // closed with 确定. A structure of more than 40 fields, or one whose code part does not fit
    // the record, is refused with a message and shows nothing.
    int Execute(int fieldCount, const std::vector<qv::CodeStructureRecord>& structure, int recordNumber,
                qv::r_open* file, bool mainCodeEditable, bool editable, std::vector<std::uint8_t>& record);

    bool Changed() const { return changed_; }
    bool Accepted() const { return accepted_; }
    bool Unsaved() const { return unsaved_; }
    int RecordNumber() const { return recordNumber_; }

    void SetUpFieldEditor(int k);
    // Shows the record buffer's codes in the editors.
    void ShowRecord();
    // Builds the codes on screen into a copy of the code part, checks it and, when it passes,
    // copies it over the record buffer. False with the check's message in `message`.
    bool CollectAndCheck(std::string& message);
    // The message of the first failing check of `work`; nullopt when the codes pass.
    std::optional<std::string> CheckCodes(const std::vector<std::uint8_t>& work) const;
    // True when the way to another unit is free: nothing unsaved, or saved, or (when asked)
    // declined.
    bool SaveIfChanged();

    void ExitClick();
    void OKClick();
    void CancleClick();
    void UpNumClick();
    void DowmNumClick();
    void EdChange();
    void ScrClick();
    void DydmClick();

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormKeyPress(char& key) override;

private:
    // The text field k's editor would store: the chosen item's code for a fully enumerable
    // field (the stored text while no item is chosen), else the typed text.
    std::string EditorText(int k) const;
    void ShowField(int k);
    [[nodiscard]] bool ReadCurrentRecord();
    void ShowStepped();
    void FocusFirstEditor();

    qv::UnitCodeLayout layout_{{}};
    std::vector<std::uint8_t>* record_ = nullptr;
    qv::r_open* file_ = nullptr;
    int recordNumber_ = 0;
    bool editable_ = false;
    bool mainCodeEditable_ = false;
    bool unsaved_ = false;
    bool changed_ = false;
    bool accepted_ = false;
    bool filling_ = false;
    // Per field: the codes of a fully enumerable field's items, in list order.
    std::array<std::vector<std::string>, kRows> itemCodes_;
    std::array<qv::GbEditRule*, kRows> rules_{};  // the typing rule of each free-text field
    PrintSettings printSettings_;  // of the basic-information sheet printed with 打印

    QLabel* Label1;
    QLineEdit* KnamEd;
    QScrollArea* Scr;
    std::array<QLabel*, kRows> Panel{};
    std::array<QComboBox*, kRows> Ed{};
    QFrame* Panel41;
    QFrame* Panel_1;
    QPushButton* OK;
    QPushButton* Exit;
    QPushButton* Cancle;
    QPushButton* UpNum;
    QPushButton* DowmNum;
    QPushButton* Dydm;
};

}  // namespace orvenda
