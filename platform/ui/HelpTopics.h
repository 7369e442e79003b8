#pragma once
// Where the help is installed as pages: beside the help file (the application's, such as
// "C:\SOUR\qvhelp\Duv.hlp") a folder of the same name without the extension
// ("C:\SOUR\qvhelp\Duv\") holds one HTML page per help context: "11000.html" (or ".htm").

#include <filesystem>
#include <string_view>

namespace qv::ui {

struct HelpTopic {
    bool installed = false;       // the folder of pages exists
    std::filesystem::path page;   // host path of the topic's page; empty when it has none
    bool unread = false;          // the folder or the page could not be looked up
};

HelpTopic FindHelpTopic(std::string_view helpFile, int context);

}  // namespace qv::ui
