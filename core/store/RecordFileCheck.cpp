/*
 * Judges record files at two depths. HeldAsRecordFile reads just the header, to sort record files
 * from others in a list; CheckRecordFile opens the file through r_open and also asks whether the
 * counted records are there. RefuseUnwholeRecordFiles runs the deeper check over a list and turns
 * the first failure into a message.
 */
#include "core/store/RecordFileCheck.h"

#include <cerrno>

#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"

namespace qv {

RecordFileState CheckRecordFile(std::string_view winPath) {
    // Splits behind the last backslash or, for a path such as C:F.DAT, behind the colon; the
    // separator stays with the folder. Without either, the folder is empty.
    const std::size_t slash = winPath.find_last_of("\\:");
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : winPath.substr(0, slash + 1);
    const std::string_view name = slash == std::string_view::npos ? winPath : winPath.substr(slash + 1);
    r_open file;
    const int opened = file.Open(name, folder, kAccessRead);
    // ENOENT alone means absent; other negative results count as unread, while 0 is a file that
    // opened but was refused.
    if (opened == -ENOENT) return RecordFileState::Missing;
    if (opened < 0) return RecordFileState::Unread;
    if (opened == 0 || !file.HoldsItsRecords()) return RecordFileState::Damaged;
    return RecordFileState::Whole;
}

namespace {

// The header's bytes only: a result may be large, and its header tells.
bool HeldAsRecordFile(const std::string& winPath) {
    std::string bytes(static_cast<std::size_t>(kRecordHeaderSize), '\0');
    {
        const files::HostPath host = files::ToHostPath(winPath);
        if (!host) return true;
        const int fd = files::OpenShared(host.path, files::Access::Read, files::Disposition::OpenExisting,
                                         files::Share::DenyNone);
        if (fd < 0) return true;
        const ssize_t read = files::ReadAt(fd, bytes.data(), bytes.size(), 0);
        (void)files::CloseShared(fd);  // read only: nothing to lose at the close
        if (read < 0) return true;
        // A file shorter than a header gives a short read, not an error, so the bytes are cut to
        // what arrived and the tests below go by that size.
        bytes.resize(static_cast<std::size_t>(read));
    }
    constexpr std::size_t kSignatureAt = 2;
    if (bytes.size() >= kSignatureAt + kRecordSignature.size() &&
        std::string_view(bytes).substr(kSignatureAt, kRecordSignature.size()) == kRecordSignature) {
        return true;
    }
    // Decode takes all 96 bytes, so a shorter file must be turned away first.
    if (bytes.size() < static_cast<std::size_t>(kRecordHeaderSize)) return false;
    const RecordFileHeader header = RecordFileHeader::Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()));
    // With three fields, for example, the data must start at 96 + 32 x 3 = 192.
    return header.Version[0] == 'V' && header.RecordLength32 == header.RecordLength && header.FieldCount >= 0 &&
           header.DataOffset == kRecordHeaderSize + kFieldDescriptorSize * header.FieldCount;
}

}  // namespace

std::vector<std::string> RecordFilesAmong(std::string_view folder, const std::vector<std::string>& names) {
    std::vector<std::string> records;
    for (const std::string& name : names) {
        if (HeldAsRecordFile(files::JoinWindowsPath(folder, name))) records.push_back(name);
    }
    return records;
}

std::string RefuseUnwholeRecordFiles(std::string_view folder, const std::vector<std::string>& names,
                                     std::string_view verb) {
    for (const std::string& name : names) {
        switch (CheckRecordFile(files::JoinWindowsPath(folder, name))) {
            case RecordFileState::Whole: continue;
            case RecordFileState::Damaged: return "(" + name + ")" + Gb("文件已损坏,没有") + std::string(verb);
            case RecordFileState::Missing:
            case RecordFileState::Unread: return "(" + name + ")" + Gb("不能读,没有") + std::string(verb);
        }
    }
    // Reached when each file was whole, and also for an empty list.
    return {};
}

}  // namespace qv
