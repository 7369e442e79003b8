/*
 * Hands Sumbrant's block saving to the shared writer and returns its result unchanged.
 */
#include "aggregation/core/unitforms/WriteAggTempBlockFile.h"

#include "core/sources/WriteTempBlockFile.h"

namespace qv::sumbrant {

int WriteAggTempBlockFile(std::string_view extension) { return WriteTempBlockFile(extension); }

}  // namespace qv::sumbrant
