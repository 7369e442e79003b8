#pragma once
// The ways a table directory (or any record file) is there but refused by its readers, made from
// a whole file's bytes, for tests that a reader names it rather than taking it for none.

#include <string>
#include <vector>

#include "platform/files/FileIo.h"

namespace qv::test {

struct RefusedFileCase {
    const char* what;
    std::string bytes;  // what to write in place of the whole file
    bool failReads;     // every read failing while the reader runs (ReadsFailing)
    bool damaged;       // refused as damaged ("文件已损坏"), else as unread ("读文件错!")
};

// Its signature overwritten, cut inside its last record (of `recordLength` bytes), and whole
// with every read failing.
inline std::vector<RefusedFileCase> RefusedFileCases(const std::string& whole, std::size_t recordLength) {
    return {{"signature overwritten", std::string(whole).replace(2, 10, "XXXXXXXXXX"), false, true},
            {"cut inside its last record", whole.substr(0, whole.size() - recordLength / 2), false, true},
            {"reads failing", whole, true, false}};
}

// The message (UTF-8) that names a refused file at the Windows path `path`.
inline std::string RefusedFileMessage(const std::string& path, bool damaged) {
    return damaged ? "(" + path + ")文件已损坏" : path + "读文件错!";
}

// Every read failing from its making to its end when the case asks for it.
class ReadsFailing {
public:
    explicit ReadsFailing(bool fail) {
        if (fail) files::FaultInjector::FailNth(files::FileOp::Read, 1, true);
    }
    ~ReadsFailing() { files::FaultInjector::Clear(); }
    ReadsFailing(const ReadsFailing&) = delete;
    ReadsFailing& operator=(const ReadsFailing&) = delete;
};

}  // namespace qv::test
