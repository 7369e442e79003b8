#pragma once
// The print forms of a laid-out page (report tables, the single-unit sheet): on top of the print
// form, the fonts of the main title, the subtitle and the body with their edits, the shift
// buttons, the table's place (BBWZ), 横向 and 纵向, the date and the copies. A change of place or
// of a title font redraws the page; a change of body font, orientation or printer lays the job
// out again first.

#include <string_view>

#include "platform/ui/TFont.h"
#include "printing/preview/PageShiftButtons.h"
#include "printing/preview/PreviewForm.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace qv {
class TElipsisEdit;
class TMultiBaseEdit;
class TUpDown;
struct PageGeometry;
}  // namespace qv

namespace qv {

class PagePreviewForm : public PreviewForm {
public:
    // Handlers.
    void PreSetupClick() override;
    void BBWZChange();
    void HxdyClick();
    void ZFontSetElipsisClick();
    void FFontSetElipsisClick();
    void BFontSetElipsisClick();

protected:
    PagePreviewForm(QWidget* parent, std::string_view gbCaption, bool enterPrints);

    // The geometry the shift buttons and BBWZ act on.
    virtual PageGeometry& Geometry() = 0;
    // Draws the current page again.
    virtual void Redraw() = 0;
    // Lays the job out again with the geometry as it stands, then redraws.
    virtual void Relay() = 0;

    // The edits of the three fonts, down the left side under the tool bar.
    void AddFontEdits();
    // The date edit (当前日期), placed by the form.
    void AddDateEdit();
    // 横向 and 纵向 side by side at `y`.
    void AddOrientation(int y);

    qv::ui::TFont zFont_;
    qv::ui::TFont fFont_;
    qv::ui::TFont bFont_;

    PageShiftButtons Shifts;  // zoom, shifts and stretches
    qv::TElipsisEdit* ZFontSet = nullptr;
    qv::TElipsisEdit* FFontSet = nullptr;
    qv::TElipsisEdit* BFontSet = nullptr;
    QLineEdit* DATE = nullptr;
    QComboBox* BBWZ = nullptr;
    QRadioButton* Hxdy = nullptr;
    QRadioButton* Zxdy = nullptr;
    qv::TMultiBaseEdit* COPYS = nullptr;
    qv::TUpDown* COPYS_UD = nullptr;
};

}  // namespace qv
