#include "codelib/definition/CodeMeaningPage.h"

namespace qv {

CodeMeaningPage::CodeMeaningPage(ParaEditGrid& grid) : grid_(grid) {}

void CodeMeaningPage::SelectField(int field, int digits) {
    field_ = field;
    digits_ = digits;
}

int CodeMeaningPage::LoadMeanings() { return 0; }
void CodeMeaningPage::ShowMeanings() {}
void CodeMeaningPage::FillMeaningWindow() {}
int CodeMeaningPage::StoreMeaningWindow() { return Count(); }
int CodeMeaningPage::CheckMeanings() { return 0; }
bool CodeMeaningPage::SaveMeanings(bool) { return false; }
int CodeMeaningPage::TakeSourceMeanings() { return 0; }
void CodeMeaningPage::EditClip(TClipValue, int, int, bool&) {}
void CodeMeaningPage::AddRow(int) {}
void CodeMeaningPage::TopLeftChanging() {}
void CodeMeaningPage::TopLeftChanged() {}
void CodeMeaningPage::WriteTxt(bool) {}

}  // namespace qv
