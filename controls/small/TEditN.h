#pragma once
// A typed one-line edit: it changes colour with the focus, filters keystrokes by kind (text,
// whole number, decimal number), and when the focus leaves it reformats its text (alignment and
// padding to a fixed length, zero fill, decimal places, the minus sign in front) and takes the
// value of the text. A text that is not a number gives the value 0 and is left as it is; nothing
// is ever reported.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <QtWidgets/QLineEdit>

#include "platform/ui/TColor.h"

namespace qv {

class GbEditRule;

enum TEditTypes { etString = 0, etInteger = 1, etFloat = 2 };
enum TEditAlign { etAlignRight = 0, etAlignLeft = 1, etAlignCenter = 2, etAlignNone = 3, etAlignValue = 4 };

class TEditN : public QLineEdit {
public:
    explicit TEditN(QWidget* parent = nullptr);
    ~TEditN() override;

    // Fired by the control's own enter and exit handling.
    std::function<void()> OnEnter;
    std::function<void()> OnExit;

    ui::TColor ColorOnFocus = ui::clWhite;
    ui::TColor ColorOnNotFocus = ui::clSilver;
    TEditTypes EditType = etString;
    TEditAlign EditAlign = etAlignNone;
    // The character that moves the focus to the next control.
    char EditKeyByTab = '\t';
    // Target length, in GB2312 bytes, of the alignment and of the zero fill.
    std::int32_t EditLengthAlign = 0;
    // The value of the text, set when the focus leaves a number field.
    std::int32_t ValueInteger = 0;
    long double ValueFloat = 0;
    // Decimal places of an etFloat field (0: no decimal formatting).
    std::int32_t EditPrecision = 0;
    // etString: the first character typed into an empty field is upper-cased.
    bool FirstCharUpper = false;

    ui::TColor Color() const { return color_; }
    void SetColor(ui::TColor color);
    // Upper-cases every ASCII letter that enters the text.
    bool UpperCase() const;
    void SetUpperCase(bool on);
    // In GB2312 bytes; 0 for no limit.
    int MaxLength() const;
    void SetMaxLength(int bytes);
    std::string Text() const;  // GB2312
    void SetText(std::string_view gbText);
    // The decimal separator in use, copied from the system's number format.
    char DecimalSeparator() const { return decimalSeparator_; }

    // One typed character on its way into the text; a key set to 0 or to the control character
    // 15 types nothing.
    virtual void KeyPress(char& key);
    // The focus arrives: the focus colour, then OnEnter.
    void DOEnter();
    // The focus leaves: the plain colour, the text reformatted, the value taken, then OnExit.
    void DOExit();

    // The system's decimal separator: that of the number format in use ('.' or ',').
    static char SystemDecimalSeparator();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // `typed` run through KeyPress character by character: what the text takes of it. `stopped`
    // when KeyPress took a key away altogether.
    std::string Typed(const std::string& typed, bool& stopped);
    // The text laid out as DOExit leaves it (steps on text only).
    std::string Formatted(std::string text) const;

    GbEditRule* rule_;
    ui::TColor color_ = ui::clSilver;
    char decimalSeparator_;
    bool entered_ = false;
};

}  // namespace qv
