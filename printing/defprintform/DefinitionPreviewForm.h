#pragma once
// "参数打印": a definition printed as ruled text tables, in one or two columns per page (双栏),
// previewed on the form and printed on request; the form both programs' definition prints
// derive from, each with its own entries. A caller makes the program's form, calls one entry
// (which lays the pages out and shows the form modally) and frees the form when the entry
// returns. The items and lists belong to the caller and must live until the entry returns; an
// empty span or a null list leaves its section out.

#include <memory>
#include <span>

#include "printing/defprint/DefinitionPages.h"
#include "printing/preview/PreviewForm.h"

class QCheckBox;

namespace qv {
class TMultiBaseEdit;
class TUpDown;
}  // namespace qv

namespace qv {

// Where the programs' definition prints differ.
struct DefinitionPrintProfile {
    const char* utf8JobTitle = "分户系统参数打印模块";
    bool extractionFirst = true;  // 提取公式 before 运算公式
    bool enterPrints = false;     // Enter prints like 打印 (Esc always closes)
};

class DefinitionPreviewForm : public PreviewForm {
public:
    DefinitionPreviewForm(QWidget* parent, DefinitionPrintProfile profile);
    ~DefinitionPreviewForm() override;

    // The geometry for the page and the font; clears 双栏 when a column would be too narrow.
    void PreparePrintJob();
    // Lays every page out and shows a page; false (said in a message) when the page is refused.
    bool RenderDefinition();
    void ChangePage() { pages_->ChangePage(); }

    DefinitionPages& Pages() { return *pages_; }

    // Handlers.
    void OKClick() override;
    void PreSetupClick() override;
    void C_PageClick();
    void ZoomUpClick();
    void ZoomDnClick();
    void PLeftClick();
    void PRightClick();
    void PUpClick();
    void PDnClick();
    void DyfsClick();

protected:
    void FormCreate() override;

    // Lays the sources out under the record's titles and shows the form: 1 after it was shown, 0
    // when the printer's page is too small for a column of three lines (said in a message; the
    // form is not shown).
    int Entry(const qv::TableParamRecord& record, const DefinitionSources& sources);

private:
    // Clears the canvas and lays the pages out again with the geometry as it stands.
    bool Rerender();
    void ShowPageNumber();
    void BuildControls();

    DefinitionPrintProfile profile_;
    std::unique_ptr<DefinitionPages> pages_;
    // Set while the set-up itself clears 双栏, so that its handler does not run a second set-up.
    bool clearingColumns_ = false;

    QToolButton* ZoomUp;
    QToolButton* ZoomDn;
    QToolButton* PLeft;
    QToolButton* PRight;
    QToolButton* PUp;
    QToolButton* PDn;
    QCheckBox* Dyfs;
    qv::TMultiBaseEdit* CPage;
    qv::TUpDown* C_Page;
};

}  // namespace qv
