#pragma once
// Reading an enterprise's upload "读企业版数据": the user chooses where the upload lies (a floppy
// drive or an in/out folder) and which enterprise's upload to take; the values of every defined
// table then replace the current unit's values in the caller's record, which the data
// collection form writes back. The record changes only when the upload was read.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/RecordFileFormat.h"
#include "platform/ui/TForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {
class RadioGroup;
}

namespace orvenda {

class TRQYSJ : public qv::ui::TForm {
public:
    explicit TRQYSJ(QWidget* parent = nullptr);
    ~TRQYSJ() override;

    // Shows the form for the unit of `record` (laid out by `fields`, code fields first) and
    // returns non-zero when `record` now holds the upload's values. Not shown (0) when the in/out
    // folder list did not read or is damaged: said, naming it.
    int ShowForUnit(std::vector<std::uint8_t>& record, const std::vector<qv::FieldDescriptor>& fields);

    // Asks for the upload disk in drive 1 (A:) or 2 (B:) until one is readable: 1, or 0 when
    // the user declines.
    int PromptDisk(int drive);
    // Lets the user choose an upload of `folder` and reads it into the record: 1 when read.
    int ReadUploadFiles(std::string_view folder);

    void OKClick();
    void ExitClick();

protected:
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    std::string CodeText(int k) const;

    int result_ = 0;
    std::vector<std::string> sources_;  // as the list shows them, read before the form shows
    std::vector<std::uint8_t>* record_ = nullptr;
    const std::vector<qv::FieldDescriptor>* fields_ = nullptr;

    QLabel* Label1;
    QLineEdit* Qymc;
    qv::RadioGroup* From;
    QPushButton* OK;
    QPushButton* Exit;
};

}  // namespace orvenda
