#pragma once
// The comma-separated text form of a database (TEMP\<stem>.ASI), which a spreadsheet opens as it
// is: one line per unit, its fields in layout order separated by commas, CR LF after every
// record. Texts (field types 1-3) are written whole; one that holds a comma, a quote, a line
// break or a leading or trailing blank is put in double quotes with inner quotes doubled.
// Numbers (types 5 and 6) are written with exactly their field's decimals, so that what is read
// back stores the same bytes. Fields of other types are not written.
//
// Reading takes the same form from a file that may come from anywhere: lines of any length, LF or
// CR LF; a text cut to its field on a character boundary; an empty number item is 0; fewer items
// than fields leave the rest zero and items past the last field are ignored. A last line without
// its line end is a file cut short ("(<path>)文件已损坏: 第n行不完整"): nothing of it is taken.
// Anything else that does not fit (an unclosed quote, a value that is no number or that its field
// cannot hold) stops the import with a message naming the line, and the target is not replaced.
// No window code.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/store/RecordFileFormat.h"

namespace qv {

class Progress;

// True for the field types the text holds.
bool IsTextField(const FieldDescriptor& field);
bool IsNumberField(const FieldDescriptor& field);

// Appends one record's line, its line end included.
void AppendTextLine(std::string& out, std::span<const FieldDescriptor> fields, std::span<const std::uint8_t> record);

// Why a line was refused.
enum class TextLineError { None, UnclosedQuote, NotANumber, ValueTooLarge };

// A number field's value as a line holds it (exactly the field's decimals).
std::string NumberFieldText(const FieldDescriptor& field, std::span<const std::uint8_t> record);
// Stores the text of one item into number field k (from 1) of `fields` as a line's item is read:
// blanks around it and a leading '+' ignored, empty is 0; anything else that is not wholly a
// number, or that the field cannot hold, stores nothing.
TextLineError StoreNumberText(std::string_view item, int k, std::span<const FieldDescriptor> fields,
                              std::span<std::uint8_t> record);

// Fills `record` (zeroed first) from one line without its line end. On an error, `item` is the
// 1-based item at fault and the record is to be dropped.
TextLineError ParseTextLine(std::string_view line, std::span<const FieldDescriptor> fields, std::span<std::uint8_t> record,
                            int& item);

enum class TextRun { Done, Empty, Stopped, Failed };

// Writes database `name` of `folder` to the text file `winTarget` (replaced only when written
// whole). Empty when the database does not open or has no units; Failed after a message.
// `heldFd`: the caller's hold of the target (ReplaceFile::HoldsTarget), or -1.
TextRun ExportDatabaseText(std::string_view name, std::string_view folder, std::string_view winTarget,
                           Progress& progress, int heldFd = -1);

// Reads the text file `textName` of `textFolder` into a new database laid out by `fields`
// (`codeFields` as user integer 2), sorts it by main code without regard to case and moves it
// over `target` in `dataFolder`. Failed after a message; Stopped and Failed leave the target as
// it was. `heldFd`: the caller's hold of the target (DatabaseWriter::HoldsTarget), or -1.
TextRun ImportDatabaseText(std::string_view textName, std::string_view textFolder, std::string_view target,
                           std::string_view dataFolder, std::span<const FieldDescriptor> fields, int codeFields,
                           Progress& progress, int heldFd = -1);

}  // namespace qv
