#pragma once
// "修改打印标题": the titles of the table being previewed, changed for this print only. The
// preview hands its own copy of the table record; the definition on disk is not touched.

#include "core/defpageui/TitleFields.h"
#include "core/layout/TableParamRecord.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv {
class GbEditRule;
}

namespace orvenda {

class TXGBT : public qv::ui::TForm {
public:
    explicit TXGBT(QWidget* parent = nullptr);
    ~TXGBT() override;

    // true when the user changed something and pressed 确定; the record's titles, money unit
    // and structure letter are then rewritten, its other fields kept.
    bool Execute(qv::TableParamRecord& record);

    // Handlers.
    void BtZbtChange();
    // The structure list picked by the user (not filled by the program).
    void BtBbjgPick();
    void OKClick();
    void CancelClick();

protected:
    void FormKeyPress(char& key) override;

private:
    QLineEdit* Edit(const char* name, const char* label, int limit, int y, qv::GbEditRule*& rule);

    qv::TitleFields titles_;
    QPushButton* OK;
    QPushButton* Cancel;
    bool loaded_ = false;
    bool changed_ = false;
    bool confirmed_ = false;
    bool structurePicked_ = false;
};

}  // namespace orvenda
