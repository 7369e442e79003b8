#pragma once
// The "写文件" command of the definition pages: after a page saved its content into the work
// block LSWJ in TEMP, asks for the block file's name ("H1", "A:H1", "H1,3,5") in the shared
// file-name prompt and writes the block file (core/blocks/BlockFile.h).

#include <string_view>

namespace qv {

// `extension` is ".BLK" for a record block, ".LST" for a text block. Returns 1 when a block
// file was written; 0 when the prompt was cancelled, the name refused or a write failed. The
// work block is gone afterwards in every case.
int WriteTempBlockFile(std::string_view extension);

}  // namespace qv
