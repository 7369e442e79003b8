#pragma once
// "产生检索结果" behind the query's 求合计: a condition, sort expression, direction and units
// kept for one source database; the retrieval engine writes DATA\$$LS with the totals first.

#include <string>

#include "core/conditions/ConditionRecord.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace orvenda {

class TCX_QHJ : public qv::ui::TForm {
public:
    explicit TCX_QHJ(QWidget* parent = nullptr);
    ~TCX_QHJ() override;

    // `name`: the source database in DATA. 1, with `name` replaced by "$$LS", when the query's
    // retrieval database was written; else 0 (an earlier $$LS stays as it was).
    int Execute(std::string& name);
    // 1 when the condition and sort expression compile, else 0 after a message.
    int JscsCheck();

    void OKClick();
    void ExitClick();
    void ReadfileClick();
    void WriteFileClick();

protected:
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    void TakeControls();
    void ShowSettings();

    qv::ConditionRecord settings_;
    std::string compiledCondition_;
    std::string compiledSort_;
    bool confirmed_ = false;

    QLineEdit* Edit;
    QComboBox* TJKJ;
    QLineEdit* JSTJ;
    QLineEdit* PxBds;
    QComboBox* PxDir;
    QLineEdit* BLHS;
    QPushButton* OK;
    QPushButton* Exit;
    QPushButton* Readfile;
    QPushButton* WriteFile;
};

}  // namespace orvenda
