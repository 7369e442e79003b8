#pragma once
// The commands of the text pages (formulas and foot text) that open windows: taking formulas
// from another table, task or block file ("读文件"), and writing the page into a block file
// ("写文件"). The page must be attached to an EditorLines over the editor's rich edit.

namespace qv {

class FH_BDSM;
class FH_GS;

// Runs the formula source dialog into the page's editor and gives the editor the focus; true
// when formulas were copied.
bool GetFromSource(FH_GS& page);

// Saves the page into the work block, then asks for the block file's name and writes it
// (".LST"); 1 when a block file was written.
int WriteTempFile(FH_GS& page);
int WriteTempFile(FH_BDSM& page);

}  // namespace qv
