#pragma once
// The records of a task list as a form showed them (each record's bytes as read, those left out
// as damaged too), so that a later change of the list, read again under its hold, finds whether
// a record it is to drop or replace is still as shown: one another program saved into since the
// show is never dropped or replaced unseen. Noted by the task manager's fill; nothing noted
// checks nothing.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/context/TaskRecord.h"

namespace qv {

struct TaskList;

class ShownTaskList {
public:
    // Notes the records of `list` as read. Of a list not read whole none is noted: none is then
    // as shown.
    void Note(const TaskList& list);

    // Whether the record of task `folderId` in `now` holds the bytes it held when shown (true
    // when nothing was noted).
    bool RecordAsShown(const TaskList& now, const std::string& folderId) const;
    // Whether each record `now` leaves out as damaged was there as it is when shown (true when
    // nothing was noted): a rewrite then drops only records the show left out or listed so.
    bool LeftOutAsShown(const TaskList& now) const;

private:
    using Bytes = std::array<std::uint8_t, kTaskRecordLength>;
    bool WasShown(const Bytes& bytes) const;

    bool noted_ = false;
    std::map<std::string, Bytes> records_;
    std::vector<Bytes> leftOut_;
};

}  // namespace qv
