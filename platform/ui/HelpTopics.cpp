/*
 * Derives the folder of help pages from the help file's name and looks there for the page of one
 * context. The result keeps "not there" apart from "could not be looked up", so the caller can
 * word its message accordingly. The search ends at the first page found or the first failed
 * lookup.
 */
#include "platform/ui/HelpTopics.h"

#include <string>

#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"

namespace qv::ui {

HelpTopic FindHelpTopic(std::string_view helpFile, int context) {
    HelpTopic topic;
    // Only a dot after the last backslash starts an extension: "C:\a.b\Duv" is kept whole, while
    // "C:\a.b\Duv.hlp" loses ".hlp".
    const auto name = helpFile.rfind('\\');
    const auto dot = helpFile.rfind('.');
    const std::string folder(helpFile.substr(0, dot != std::string_view::npos && (name == std::string_view::npos || dot > name)
                                                    ? dot
                                                    : helpFile.size()));
    // Without a file name there is no folder to derive, and the topic stays neither installed nor
    // unread.
    if (folder.empty() || folder.back() == '\\') return topic;
    const files::PathLookup pages = files::LookUpPath(folder);
    topic.installed = pages.IsFolder();
    topic.unread = pages.Failed();
    if (!topic.installed || context <= 0) return topic;
    for (const char* extension : {".html", ".htm"}) {
        const files::HostPath page = files::ToHostPath(folder + "\\" + std::to_string(context) + extension);
        const files::PathLookup found = page ? files::LookUpHostPath(page.path) : files::PathLookup{};
        if (found.IsFile()) {
            topic.page = page.path;
            break;
        }
        // A page that could not be looked up is not said to be missing.
        if (found.Failed()) {
            topic.unread = true;
            break;
        }
    }
    return topic;
}

}  // namespace qv::ui
