/*
 * Writes exchange files through files::WriteFileReplacing and turns its false result into an
 * EFCreateError, which keeps the path for the GB2312 message shown to the person.
 */
#include "core/clipfiles/ExchangeFile.h"

#include "platform/files/FileInfo.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

EFCreateError::EFCreateError(std::string_view winPath)
    : std::runtime_error("Cannot create file " + std::string(winPath)), path_(winPath) {}

std::string EFCreateError::Message() const { return Gb("不能建立文件") + " " + path_; }

void WriteExchangeFile(std::string_view winPath, std::string_view bytes) {
    if (!files::WriteFileReplacing(winPath, bytes)) throw EFCreateError(winPath);
}

bool ExchangeFileExists(std::string_view winPath) { return files::FileExists(winPath); }

}  // namespace qv
