#pragma once
// The commands of the aggregation formula pages and the single-table formula pages that open
// windows: taking formulas from another table, task or text block ("读文件") and writing the
// page into a text block ("写文件"). The page must be attached to an EditorLines over the
// editor's rich edit.

namespace qv::sumbrant {

class HZ_GS;
class DB_GS;

// Runs 公式来源 on the page's kind into its editor, which gets the focus back; true when
// formulas were copied.
bool GetFromSource(HZ_GS& page);

// Saves the page into the work block, then asks for the block's name and writes it (".LST",
// audit blocks counted three lines a formula); 1 when a block file was written.
int WriteTempFile(HZ_GS& page);

// Runs 单表公式来源 on the page's kind into its editor, which gets the focus back; true when
// formulas were copied.
bool GetFromSource(DB_GS& page);

// Saves the page unchecked into the work block, then asks for the block's name and writes it
// (".LST"); 1 when a block file was written.
int WriteTempFile(DB_GS& page);

}  // namespace qv::sumbrant
