#pragma once
// An integer field shown in base 10, 16 or 2. Typing lets in only the digits of the base (and a
// minus sign at the start of a base-10 number); the value is read from the text and written back
// to it, and changing the base shows the same value in the new base.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QtWidgets/QLineEdit>

#include "platform/messagebox/ShownError.h"

namespace qv {

enum TBase { bDEC = 0, bHEX = 1, bBIN = 2 };

// A base-10 text that is not a 32-bit integer.
class EConvertError : public std::runtime_error, public ShownError {
public:
    explicit EConvertError(const std::string& text);
    std::string Message() const override;

private:
    std::string text_;
};

class TMultiBaseEdit : public QLineEdit {
public:
    explicit TMultiBaseEdit(QWidget* parent = nullptr);
    ~TMultiBaseEdit() override;

    TBase Base() const { return base_; }
    // Shows the current value in `base`.
    void SetBase(TBase base);
    // The value of the text: 0 for an empty text or a lone minus sign; throws EConvertError for
    // any other base-10 text that is not an integer. Base-16 and base-2 texts never fail.
    std::int32_t Value() const;
    void SetValue(std::int32_t value);

    // One typed character; a key set to 0 types nothing.
    virtual void KeyPress(char& key);

    // 0 for 9 or more characters; a character that is not a base-16 digit counts as 0.
    static std::int32_t HexStrToInt(std::string_view text);
    // 0 for more than 32 characters; every character but '1' counts as 0.
    static std::int32_t BinStrToInt(std::string_view text);
    // Exactly 8 upper-case digits (two's complement for a negative value).
    static std::string GetHexString(std::int32_t value);
    // Exactly 32 digits.
    static std::string GetBinString(std::int32_t value);
    // Leading "0"s removed; a text of zeros only gives "0".
    static std::string StripLeadingZeros(std::string_view text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string Text() const;

    TBase base_ = bDEC;
};

}  // namespace qv
