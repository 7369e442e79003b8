#pragma once
// "单户打印": one reporting unit's record printed as the task's single-unit sheet (DHDM.PRN),
// previewed on the form or printed at once. A caller makes the form, may apply print settings,
// calls PrintUnitRecord once and frees the form.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/store/RecordFileFormat.h"
#include "printing/pagelayout/PrintSettings.h"
#include "printing/preview/PagePreviewForm.h"
#include "printing/unitsheet/UnitSheet.h"

namespace orvenda {

class TDHDM_DY : public qv::PagePreviewForm {
public:
    explicit TDHDM_DY(QWidget* parent = nullptr);
    ~TDHDM_DY() override;

    // The unit's record with the descriptors of the database's fields (code fields first) and
    // their count; 0 fields: the layout alone, each cell with its own text. With `preview` the
    // sheet is shown modally; without it it is printed with the 打印份数 copies. Returns 1; 0,
    // nothing shown or printed, when the table directory is there but refused (it is named).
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

    // Handlers.
    void OKClick() override;
    void RQDYWZChange();

protected:
    void FormCreate() override;
    qv::PageGeometry& Geometry() override;
    void Redraw() override;
    void Relay() override;

private:
    void BuildControls();
    void SyncOptions();

    std::unique_ptr<UnitSheet> sheet_;
};

}  // namespace orvenda
