#include "codelib/definition/CodeFormulaPage.h"

#include "controls/richedit/KvlRichEdit.h"

namespace qv {

CodeFormulaPage::CodeFormulaPage(KvlRichEdit& editor) : editor_(editor) {}

void CodeFormulaPage::LoadAuditFormulas() {}
int CodeFormulaPage::CompileAuditFormulas(bool) { return 0; }
bool CodeFormulaPage::SaveAuditFormulas(bool) { return false; }
int CodeFormulaPage::ReadSource() { return 0; }
std::vector<std::string> CodeFormulaPage::Lines() const { return {}; }
std::string CodeFormulaPage::PositionText(int, int) const { return {}; }
std::string CodeFormulaPage::LineCountText() const { return {}; }
void CodeFormulaPage::Find() {}
void CodeFormulaPage::Replace(bool) {}
void CodeFormulaPage::FindAgain() {}
void CodeFormulaPage::FindNext() {}
void CodeFormulaPage::ReplaceAll() {}

}  // namespace qv
