/*
 * Reads a page's text file whole and records a failure in the caller's UnreadText, which also
 * shows the message. ReadShownPageText notes the file first and goes on to ReadPageText only when
 * the note is held. Neither clears `unread` on success, so an earlier failure stays until the
 * caller clears it.
 */
#include "core/defpages/PageText.h"

#include "core/blocks/TextLines.h"
#include "core/messages/PageMessages.h"
#include "platform/files/HostPath.h"

namespace qv {

void UnreadText::Say() const {
    if (Damaged) {
        ShowFileStructureFault(Path);
    } else {
        ShowFileReadFault(Path);
    }
}

void UnreadText::Take(std::string_view winPath, bool damaged) {
    Path = std::string(winPath);
    Damaged = damaged;
    Say();
}

std::optional<std::vector<std::string>> ReadPageText(std::string_view name, std::string_view folder,
                                                     UnreadText& unread) {
    bool ended = true;
    std::optional<std::vector<std::string>> lines = ReadTextLines(name, folder, ended);
    // Lines without a final line end, such as A CR LF B, count as damaged; no lines at all count
    // as a failed read.
    if (!lines || !ended) {
        unread.Take(files::JoinWindowsPath(folder, name), lines.has_value());
        return std::nullopt;
    }
    return lines;
}

std::optional<std::vector<std::string>> ReadShownPageText(std::string_view name, std::string_view folder,
                                                          WriteBackFile& shown, UnreadText& unread) {
    if (name.empty() || folder.empty()) return std::nullopt;
    const std::string path = files::JoinWindowsPath(folder, name);
    switch (shown.Note(path)) {
    case WriteBackFile::Taken::Missing:
        // A missing file is no fault: `unread` stays as it was.
        return std::nullopt;
    case WriteBackFile::Taken::Unread:
    case WriteBackFile::Taken::InUse:
        unread.Take(path, false);
        return std::nullopt;
    case WriteBackFile::Taken::Held:
        break;
    }
    return ReadPageText(name, folder, unread);
}

}  // namespace qv
