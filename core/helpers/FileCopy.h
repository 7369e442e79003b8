#pragma once
// Copying and moving files. Every read and write is checked: a copy that fails returns 0 and
// leaves the target as it was (a new target is written beside it and put in place only when
// whole; an append that fails is cut back to the old end). Silent: nothing here shows a message.

#include <cstdint>
#include <limits>
#include <string_view>

namespace qv {

namespace files {
class ReplaceFile;
}

// False when an existing target cannot be written now (another program denies it, or it is a
// folder), as opening it over the old one would have failed: a work file written to replace it
// could not go in place.
[[nodiscard]] bool TargetWritable(std::string_view winPath);

// Copies the whole file `sourcePath` to `targetPath`, created or replaced, or added at its end
// when `append`. 1, or 0 when a file cannot be opened or a read or write fails.
int CopyFileData(std::string_view sourcePath, std::string_view targetPath, bool append);

// CopyFileData of a whole file over `targetPath`, telling a source that did not open or read
// from a target that was not written (the target as it was in both).
enum class CopyOutcome { Copied, SourceUnread, NotWritten };
// `workSuffix` ends the name of the work file written beside the target (ReplaceFile).
[[nodiscard]] CopyOutcome CopyFileWhole(std::string_view sourcePath, std::string_view targetPath,
                                        std::string_view workSuffix = {});
// CopyFileData in append mode, telling the source from the target alike.
[[nodiscard]] CopyOutcome AppendFileWhole(std::string_view sourcePath, std::string_view targetPath);

// Copies one file, or each file matching a source name with wildcards into the target (then
// taken as a folder) under its own name. Returns the number copied, stopping at the first
// failed copy; 0 when nothing matches.
int CopyFiles(std::string_view sourceName, std::string_view sourceFolder, std::string_view targetName,
              std::string_view targetFolder);

// CopyFileData in append mode.
int AppendFile(std::string_view sourceName, std::string_view sourceFolder, std::string_view targetName,
               std::string_view targetFolder);

// Writes a new target holding `length` bytes of the source from `offset` (clipped at the end of
// the source, so an offset beyond it gives an empty target). 1, or 0 on any failure.
int CopyFilePart(std::string_view sourceName, std::string_view sourceFolder, std::string_view targetName,
                 std::string_view targetFolder, std::int64_t offset, std::int64_t length);
// CopyFilePart by paths, telling a source that did not open or read from a target not written.
[[nodiscard]] CopyOutcome CopyFilePartWhole(std::string_view sourcePath, std::string_view targetPath, std::int64_t offset,
                                            std::int64_t length);

// What CopyFilePart would put at `replace`'s target (the whole source by default), written into
// its work file, whole and closed but neither flushed nor in place: a caller copying several
// files flushes and commits them together. False on any failure.
bool WriteCopyWork(std::string_view sourcePath, files::ReplaceFile& replace, std::int64_t offset = 0,
                   std::int64_t length = std::numeric_limits<std::int64_t>::max());
// The whole source written into `replace`'s work file as WriteCopyWork does, telling a source
// that did not open or read from a work file that was not written.
[[nodiscard]] CopyOutcome CopyIntoWork(std::string_view sourcePath, files::ReplaceFile& replace);
// The same from a file the caller holds open through `sourceFd` (read from its start; the
// descriptor stays open): a hold whose share marks keep readers out refuses an open of its own.
[[nodiscard]] CopyOutcome CopyIntoWork(int sourceFd, files::ReplaceFile& replace);

// Moves a file: renamed in place on the same drive (never over an existing file), otherwise
// copied, checked to be whole, and only then removed at the source. 1 when the file now stands
// at the target and not at the source; 0 when the move did not happen.
int MoveFileTo(std::string_view sourceName, std::string_view sourceFolder, std::string_view targetName,
               std::string_view targetFolder);

}  // namespace qv
