#pragma once
// "产生检索结果" behind the query's 求合计: a condition, sort expression, direction and units
// kept for one source database; the retrieval engine writes DATA\$$LS with the totals first.

#include <string>

#include "tables/retrievalform/RetrievalSettingsForm.h"

class QComboBox;

namespace orvenda {

class TCX_QHJ : public RetrievalSettingsForm {
public:
    explicit TCX_QHJ(QWidget* parent = nullptr);
    ~TCX_QHJ() override;

    // `name`: the source database in DATA. 1, with `name` replaced by "$$LS", when the query's
    // retrieval database was written; else 0 (an earlier $$LS stays as it was).
    int Execute(std::string& name);
    // 1 when the condition and sort expression compile, else 0 after a message.
    int JscsCheck();

protected:
    bool Accept() override { return JscsCheck() != 0; }

private:
    QComboBox* TJKJ;
};

}  // namespace orvenda
