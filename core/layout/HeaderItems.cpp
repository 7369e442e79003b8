/*
 * Reads the header files of a table into column or row items and converts single items to and from
 * their fixed-length records. One template does the reading for both kinds: it opens the file,
 * checks it, then decodes record by record, and gives a finer result than callers see. Two thin
 * layers reduce that result, one to a flag and one to HeaderRead, and they treat a file of another
 * record length differently. The rest builds header file names from a prefix, the year's digits
 * and a table letter.
 */
#include "core/layout/HeaderItems.h"

#include <array>
#include <cerrno>
#include <cstdint>

#include "core/context/TaskContext.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"

namespace qv {

namespace {

// Byte offsets in the 48-byte record, shared by Decode and Encode. Each field starts where the one
// before it ends, as 41 + 2 = 43, so changing one moves all that follow and breaks existing files.
constexpr int kColumnCaption = 0;
constexpr int kColumnLayer = 41;
constexpr int kColumnDec = 43;
constexpr int kColumnAttrib = 45;
constexpr int kColumnWidth = 46;

// The same for the 71-byte row record, whose last byte is the one at 70.
constexpr int kRowCaption = 0;
constexpr int kRowNumber = 61;
constexpr int kRowDec = 68;
constexpr int kRowLev = 70;

// Why a header read gave what it gave; a file of another record length is no header of ours,
// and for the callers that ask whether it read whole, it did not.
enum class ItemsRead { Read, Absent, OtherLength, Unread };

// The list is emptied before the file is opened, so whatever the caller had in it is gone on every
// failure. Items remain in it only with the result Read, and a file of the right length with no
// records gives Read and an empty list.
template <typename Item, int Length>
ItemsRead ReadItems(std::string_view name, std::string_view folder, std::vector<Item>& items) {
    items.clear();
    r_open file;
    const int opened = file.Open(name, folder, kAccessRead);
    // Only "no such file" counts as absent; a file that could not be opened for another reason is
    // reported as unread.
    if (!file.IsOpen()) return opened == -ENOENT ? ItemsRead::Absent : ItemsRead::Unread;
    // A header counting records it does not hold (a record length or count that damage made) is
    // damaged, whatever its length: never another kind of file, nor an empty header.
    if (!file.HoldsItsRecords()) return ItemsRead::Unread;
    if (file.RecordLength() != Length) return ItemsRead::OtherLength;
    std::array<std::uint8_t, Length> bytes;
    // Records are numbered from 1, and the last one is RecordCount itself.
    for (std::int32_t n = 1; n <= file.RecordCount(); ++n) {
        if (file.ReadRecord(n, bytes.data()) != Length) {
            // A header cut short or a record that did not read: the items before it are no
            // header, and a table laid out from them would be cut short.
            items.clear();
            return ItemsRead::Unread;
        }
        items.push_back(Item::Decode(bytes.data()));
    }
    return ItemsRead::Read;
}

// Absent and OtherLength both become Missing here, so a caller of this form cannot tell them
// apart.
HeaderRead Said(ItemsRead read) {
    switch (read) {
        case ItemsRead::Read: return HeaderRead::Read;
        case ItemsRead::Unread: return HeaderRead::Unread;
        default: return HeaderRead::Missing;
    }
}

template <typename Item, int Length>
std::vector<Item> ReadItems(std::string_view name, std::string_view folder, bool* whole) {
    std::vector<Item> items;
    const ItemsRead read = ReadItems<Item, Length>(name, folder, items);
    // An absent file counts as whole, so an empty list with a true flag means no file or no
    // records. Another record length gives false here, although Said calls it Missing.
    if (whole != nullptr) *whole = read == ItemsRead::Read || read == ItemsRead::Absent;
    return items;
}

// Empty year digits are not refused: the letter then follows the prefix directly, as in
// "FHBHBT.A".
std::string HeaderName(std::string_view prefix, std::string_view yearDigits, char letter) {
    std::string name(prefix);
    name += yearDigits;
    name += letter;
    return name;
}

}  // namespace

// The caller must supply all 48 bytes, as no length is passed to check against.
HeaderColumnItem HeaderColumnItem::Decode(const std::uint8_t* bytes) {
    HeaderColumnItem item;
    item.Caption = le::GetText(bytes + kColumnCaption, kCaptionWidth);
    item.Layer = le::GetInt16(bytes + kColumnLayer);
    item.Dec = le::GetInt16(bytes + kColumnDec);
    item.Attrib = static_cast<char>(bytes[kColumnAttrib]);
    item.Width = le::GetInt16(bytes + kColumnWidth);
    return item;
}

void HeaderColumnItem::Encode(std::uint8_t* bytes) const {
    le::PutText(bytes + kColumnCaption, kCaptionWidth, Caption);
    le::PutInt16(bytes + kColumnLayer, Layer);
    le::PutInt16(bytes + kColumnDec, Dec);
    bytes[kColumnAttrib] = static_cast<std::uint8_t>(Attrib);
    le::PutInt16(bytes + kColumnWidth, Width);
}

HeaderRowItem HeaderRowItem::Decode(const std::uint8_t* bytes) {
    HeaderRowItem item;
    item.Caption = le::GetText(bytes + kRowCaption, kCaptionWidth);
    item.Number = le::GetText(bytes + kRowNumber, kNumberWidth);
    item.Dec = le::GetInt16(bytes + kRowDec);
    // The byte is read with its sign, so 0xFF gives -1; Encode casts it back to the same byte.
    item.Lev = static_cast<std::int8_t>(bytes[kRowLev]);
    return item;
}

void HeaderRowItem::Encode(std::uint8_t* bytes) const {
    le::PutText(bytes + kRowCaption, kCaptionWidth, Caption);
    le::PutText(bytes + kRowNumber, kNumberWidth, Number);
    le::PutInt16(bytes + kRowDec, Dec);
    bytes[kRowLev] = static_cast<std::uint8_t>(Lev);
}

// The high byte is lost in both directions. A low byte of 0xFE becomes 254 in the byte form and -2
// in the widened one.
void ConvertHeaderItemNumber(HeaderColumnItem& item, bool toByteForm) {
    const auto low = static_cast<std::uint8_t>(item.Dec & 0xFF);
    item.Dec = toByteForm ? static_cast<std::int16_t>(low) : static_cast<std::int16_t>(static_cast<std::int8_t>(low));
}

std::string BaseColumnHeaderName(std::string_view yearDigits, char letter) {
    return HeaderName("FHBHBT.", yearDigits, letter);
}

std::string BaseRowHeaderName(std::string_view yearDigits, char letter) {
    return HeaderName("FHBZBT.", yearDigits, letter);
}

// Takes the third and fourth characters, so "2004" gives "04"; a text shorter than four characters
// gives an empty string.
std::string CurrentYearDigits() {
    const std::string& year = Context().CurrentYearText;
    return year.size() < 4 ? std::string() : year.substr(2, 2);
}

std::vector<HeaderColumnItem> ReadHeaderColumnItems(std::string_view name, std::string_view folder, bool* whole) {
    return ReadItems<HeaderColumnItem, kHeaderColumnItemLength>(name, folder, whole);
}

std::vector<HeaderRowItem> ReadHeaderRowItems(std::string_view name, std::string_view folder, bool* whole) {
    return ReadItems<HeaderRowItem, kHeaderRowItemLength>(name, folder, whole);
}

HeaderRead ReadHeaderColumnItems(std::string_view name, std::string_view folder, std::vector<HeaderColumnItem>& items) {
    return Said(ReadItems<HeaderColumnItem, kHeaderColumnItemLength>(name, folder, items));
}

HeaderRead ReadHeaderRowItems(std::string_view name, std::string_view folder, std::vector<HeaderRowItem>& items) {
    return Said(ReadItems<HeaderRowItem, kHeaderRowItemLength>(name, folder, items));
}

}  // namespace qv
