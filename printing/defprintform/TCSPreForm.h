#pragma once
// "参数打印": the definition of a table or of the code library printed as ruled text tables, in
// one or two columns per page (双栏), previewed on the form and printed on request. A caller
// makes the form, calls one entry (which lays the pages out and shows the form modally) and
// frees the form when the entry returns. The items and lists belong to the caller and must live
// until the entry returns; an empty span or a null list leaves its section out.

#include <memory>
#include <span>

#include "platform/ui/TForm.h"
#include "printing/defprint/DefinitionPages.h"

class QCheckBox;
class QToolButton;

namespace qv {
class TMultiBaseEdit;
class TUpDown;
namespace print {
class PageCanvas;
class PagePreview;
}  // namespace print
}  // namespace qv

namespace orvenda {

class TCSPreForm : public qv::ui::TForm {
public:
    explicit TCSPreForm(QWidget* parent = nullptr);
    ~TCSPreForm() override;

    // The entries. Each returns 1 after the form was shown, 0 when the printer's page is too small
    // for a column of three lines (said in a message; the form is not shown).
    //
    // A base table: 横表头, 纵表头, 审核公式, 运算公式, 表间审核公式, 表间运算公式.
    int PrintTableDefinition(std::span<const qv::HeaderColumnItem> columns, const qv::TableParamRecord& record,
                             std::span<const qv::HeaderRowItem> rows, const FormulaLines* audit,
                             const FormulaLines* compute, const FormulaLines* interAudit,
                             const FormulaLines* interCompute);
    // A simple table: 横表头, 合计行, 提取公式.
    int PrintSimpleTableDefinition(std::span<const qv::HeaderColumnItem> columns, const qv::TableParamRecord& record,
                                   std::span<const qv::TotalRowItem> totals, const FormulaLines* extraction);
    // An estimation table: 横表头, 纵表头, 提取公式, 运算公式, 统计口径.
    int PrintEstimationTableDefinition(std::span<const qv::HeaderColumnItem> columns,
                                       const qv::TableParamRecord& record, std::span<const qv::HeaderRowItem> rows,
                                       const FormulaLines* extraction, const FormulaLines* compute,
                                       const FormulaLines* scope);
    // The code library: 代码结构, 代码含义, 代码打印格式, 单户代码打印格式, 审核公式. The record is
    // the caller's own (main title "分户代码参数"); for the meanings its subtitle is "$!" and the
    // code field's name, which the meaning section's caption takes.
    int PrintCodeDefinition(std::span<const qv::CodeStructureRecord> structure, const qv::TableParamRecord& record,
                            std::span<const qv::PrintLayoutItem> codeFormat,
                            std::span<const qv::PrintLayoutItem> unitFormat, const FormulaLines* audit,
                            std::span<const qv::CodeMeaningRecord> meanings);

    // The geometry for the page and the font; clears 双栏 when a column would be too narrow.
    void PreparePrintJob();
    // Lays every page out and shows a page; false (said in a message) when the page is refused.
    bool RenderDefinition();
    void ChangePage() { pages_->ChangePage(); }

    DefinitionPages& Pages() { return *pages_; }
    qv::print::PageCanvas& Canvas();
    qv::print::PagePreview& Preview() { return *Pre; }

    // Handlers.
    void OKClick();
    void ExitClick();
    void C_PageClick();
    void ZoomUpClick();
    void ZoomDnClick();
    void PLeftClick();
    void PRightClick();
    void PUpClick();
    void PDnClick();
    void PreSetupClick();
    void DyfsClick();

protected:
    void FormCreate() override;
    void FormKeyPress(char& key) override;

private:
    int Entry(const qv::TableParamRecord& record, const DefinitionSources& sources);
    // Clears the canvas and lays the pages out again with the geometry as it stands.
    bool Rerender();
    void ShowPageNumber();
    void BuildControls();

    std::unique_ptr<DefinitionPages> pages_;
    // Set while the set-up itself clears 双栏, so that its handler does not run a second set-up.
    bool clearingColumns_ = false;

    QToolButton* ZoomUp;
    QToolButton* ZoomDn;
    QToolButton* PLeft;
    QToolButton* PRight;
    QToolButton* PUp;
    QToolButton* PDn;
    QToolButton* PreSetup;
    QCheckBox* Dyfs;
    QToolButton* OK;
    QToolButton* Exit;
    qv::TMultiBaseEdit* CPage;
    qv::TUpDown* C_Page;
    qv::print::PagePreview* Pre;
};

}  // namespace orvenda
