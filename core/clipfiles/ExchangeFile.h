#pragma once
// What the two exchange files in TEMP share: a copy writes the file whole (through a work file,
// so a failed copy leaves the last one), and a failure is the file error the person sees.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/messagebox/ShownError.h"

namespace qv {

// "Cannot create file <path>": a copy whose exchange file could not be written.
class EFCreateError : public std::runtime_error, public ShownError {
public:
    explicit EFCreateError(std::string_view winPath);
    std::string Message() const override;

private:
    std::string path_;
};

// Replaces the file at `winPath` with `bytes`; throws EFCreateError when that fails.
void WriteExchangeFile(std::string_view winPath, std::string_view bytes);

// The exchange file is there to be pasted.
bool ExchangeFileExists(std::string_view winPath);

}  // namespace qv
