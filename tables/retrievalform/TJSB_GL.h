#pragma once
// "产生检索结果": asks for the condition, sort expression, direction, units kept, result name and
// comment of a retrieval over the databases the user picked, checks and compiles them, and has
// the retrieval engine write the result and its settings file.

#include <string>
#include <vector>

#include "core/helpers/WorkCopies.h"
#include "tables/retrievalform/RetrievalSettingsForm.h"

class QLineEdit;

namespace orvenda {

class TJSB_GL : public RetrievalSettingsForm {
public:
    explicit TJSB_GL(QWidget* parent = nullptr);
    ~TJSB_GL() override;

    // Shows the dialog for the databases (names in DATA) and, when confirmed, produces the
    // result. The number of units selected; 0 when not confirmed, refused, nothing selected or
    // stopped.
    int ProduceResult(const std::vector<std::string>& databases, int resultFlag);

    // Flag 1: the settings-file image `record` into the form's condition set (false when it is
    // not a sound one); flag 0: the form's condition set into `record`.
    bool CsZh(std::uint8_t* record, int flag);
    // Checks and compiles the settings; true when usable (a message said why not).
    bool JscsCheck();

    const qv::ConditionRecord& Settings() const { return settings_; }

protected:
    void TakeControls() override;
    void ShowSettings() override;
    // The checks, then a result of that name already there is refused when protected and
    // otherwise replaced only when the person agrees.
    bool Accept() override;

private:
    QLineEdit* FileName;
    QLineEdit* ZS;
    // The result asked about and its settings file, held from the question to the run's commit.
    qv::WorkCopies resultHolds_;
};

}  // namespace orvenda
