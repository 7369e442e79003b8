#pragma once
// Sumbrant's "写文件" of its definition pages: the work block LSWJ in TEMP, just written by the
// page, saved under the name typed into "写临时文件" ("U1", "A:U1", "U1,2,3"), whole or a range of
// its records or formulas. The shared block writer does the work, so both programs' blocks read
// the same.

#include <string_view>

namespace qv::sumbrant {

// `extension` ".BLK" (record block) or ".LST" (text block). 1 when a block file was written,
// 0 otherwise; LSWJ is gone afterwards in every case.
int WriteAggTempBlockFile(std::string_view extension);

}  // namespace qv::sumbrant
