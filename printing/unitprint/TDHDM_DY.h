#pragma once
// "单户打印": one reporting unit's record printed as the task's single-unit sheet (DHDM.PRN),
// previewed on the form or printed at once. A caller makes the form, may apply print settings,
// calls PrintUnitRecord once and frees the form.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/store/RecordFileFormat.h"
#include "platform/ui/TForm.h"
#include "printing/preview/PageShiftButtons.h"
#include "printing/pagelayout/PrintSettings.h"
#include "printing/unitsheet/UnitSheet.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace qv {
class TElipsisEdit;
class TMultiBaseEdit;
class TUpDown;
namespace print {
class PageCanvas;
class PagePreview;
}  // namespace print
}  // namespace qv

namespace orvenda {

class TDHDM_DY : public qv::ui::TForm {
public:
    explicit TDHDM_DY(QWidget* parent = nullptr);
    ~TDHDM_DY() override;

    // The unit's record with the descriptors of the database's fields (code fields first) and
    // their count; 0 fields: the layout alone, each cell with its own text. With `preview` the
    // sheet is shown modally; without it it is printed with the 打印份数 copies. Returns 1.
    int PrintUnitRecord(std::span<const std::uint8_t> record, int fieldCount,
                        std::span<const qv::FieldDescriptor> fields, bool preview);
    // Takes the date text, the table position, the left blank characters, the top blank rows
    // and the copies; the other settings do not apply to the sheet.
    void ApplyPrintSettings(PrintSettings settings);

    // The geometry for the sheet and the body font; with `reset` the date becomes today's.
    void PreparePrintJob(bool reset);
    // Draws the sheet on the canvas (cleared by the caller).
    void RenderSheet();
    void DrawSheet();
    std::string ResolveContent(const qv::PrintLayoutItem& item) const;

    UnitSheet& Sheet() { return *sheet_; }
    qv::print::PageCanvas& Canvas();
    qv::print::PagePreview& Preview() { return *Pre; }

    // Handlers.
    void OKClick();
    void ExitClick();
    void PreSetupClick();
    void RQDYWZChange();
    void BBWZChange();
    void HxdyClick();
    void ZFontSetElipsisClick();
    void FFontSetElipsisClick();
    void BFontSetElipsisClick();

protected:
    void FormCreate() override;
    void FormKeyPress(char& key) override;

private:
    void BuildControls();
    void SyncOptions();
    void Redraw();

    std::unique_ptr<UnitSheet> sheet_;
    qv::ui::TFont zFont_;
    qv::ui::TFont fFont_;
    qv::ui::TFont bFont_;

    QToolButton* OK;
    QToolButton* Exit;
    QToolButton* PreSetup;
    PageShiftButtons Shifts;  // zoom, shifts and stretches
    qv::TElipsisEdit* ZFontSet;
    qv::TElipsisEdit* FFontSet;
    qv::TElipsisEdit* BFontSet;
    QLineEdit* DATE;
    QComboBox* BBWZ;
    QRadioButton* Hxdy;
    QRadioButton* Zxdy;
    qv::TMultiBaseEdit* COPYS;
    qv::TUpDown* COPYS_UD;
    qv::print::PagePreview* Pre;
};

}  // namespace orvenda
