#include "platform/ui/HelpTopics.h"

#include <string>
#include <system_error>

#include "platform/files/HostPath.h"

namespace qv::ui {

HelpTopic FindHelpTopic(std::string_view helpFile, int context) {
    HelpTopic topic;
    const auto name = helpFile.rfind('\\');
    const auto dot = helpFile.rfind('.');
    const std::string folder(helpFile.substr(0, dot != std::string_view::npos && (name == std::string_view::npos || dot > name)
                                                    ? dot
                                                    : helpFile.size()));
    if (folder.empty() || folder.back() == '\\') return topic;
    std::error_code ec;
    const files::HostPath pages = files::ToHostPath(folder);
    topic.installed = pages && std::filesystem::is_directory(pages.path, ec);
    if (!topic.installed || context <= 0) return topic;
    for (const char* extension : {".html", ".htm"}) {
        const files::HostPath page = files::ToHostPath(folder + "\\" + std::to_string(context) + extension);
        if (page && std::filesystem::is_regular_file(page.path, ec)) {
            topic.page = page.path;
            break;
        }
    }
    return topic;
}

}  // namespace qv::ui
