/*
 * Loads a table directory into decoded records, all or nothing, and sorts each failure into a
 * state the caller can act on. The read itself is silent; SayTableDirectoryRefused turns a refused
 * result into a message when the caller wants one.
 */
#include "core/layout/TableDirectoryRecords.h"

#include <algorithm>
#include <cerrno>

#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"

namespace qv {

TableDirectoryRecords ReadTableDirectoryRecords(std::string_view name, std::string_view folder, int most) {
    TableDirectoryRecords read;
    read.Path = files::JoinWindowsPath(folder, name);
    r_open directory;
    const int opened = directory.Open(name, folder, kAccessRead);
    if (opened <= 0 || !directory.IsOpen()) {
        read.Status = opened == -ENOENT ? TableDirectoryRecords::State::Missing
                      : opened == 0     ? TableDirectoryRecords::State::Damaged
                                        : TableDirectoryRecords::State::Unread;
        return read;
    }
    if (directory.RecordLength() != kTableParamLength || !directory.HoldsItsRecords()) {
        read.Status = TableDirectoryRecords::State::Damaged;
        return read;
    }
    // A negative count or limit becomes 0: 12 records with `most` 5 give 5, with `most` -1 none.
    const int count = std::clamp(directory.RecordCount(), 0, std::max(most, 0));
    read.Tables.resize(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n) {
        if (ReadTableParams(directory, n, read.Tables[static_cast<std::size_t>(n - 1)]) != 1) {
            // One failing record discards those already decoded, so a partial list is never
            // returned.
            read.Tables.clear();
            read.Status = TableDirectoryRecords::State::Unread;
            return read;
        }
    }
    read.Status = TableDirectoryRecords::State::Read;
    return read;
}

bool SayTableDirectoryRefused(const TableDirectoryRecords& directory) {
    if (!directory.Refused()) return false;
    // The state is turned back into an open result, 0 for damage and a negative error otherwise,
    // which picks the message.
    ShowFileOpenFault(directory.Path, directory.Status == TableDirectoryRecords::State::Damaged ? 0 : -EIO);
    return true;
}

}  // namespace qv
