#pragma once
// The receive folders: the in/out folders of BRBULJ.QV3 in record order, or the TEMP folder
// when none is set or the file is no folder list; then `fault` says why, naming the file (it
// did not read, or it is damaged), for the window to tell the user where calls now land.

#include <string>
#include <string_view>
#include <vector>

namespace qv::dialserver {

std::vector<std::string> ReceiveFolders(std::string_view tempFolder, std::string& fault);

}  // namespace qv::dialserver
