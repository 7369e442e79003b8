#pragma once
// The records of a task list as a form showed them (each record's bytes as read, by its place in
// the list, those left out as damaged too), so that a later change of the list, read again under
// its hold, finds whether a record it is to drop or replace is still as shown: one another
// program saved into since the show is never dropped or replaced unseen. A record is told by its
// place and bytes, not by its identifier, which two records of a damaged list may share. Noted by
// the task manager's fill; nothing noted checks nothing.

#include <cstddef>
#include <optional>
#include <vector>

#include "core/tasks/TaskList.h"

namespace qv {

class ShownTaskList {
public:
    // Notes the records of `list` as read, or as written by the fill that shows them. Of a list
    // not read whole none is noted: none is then as shown.
    void Note(const TaskList& list);

    // Whether `now` holds at `place` (a position in its Tasks) the record shown there, byte for
    // byte (true when nothing was noted): the record a change of the shown task acts on.
    bool RecordAsShown(const TaskList& now, std::size_t place) const;
    // Whether the record at `place` in `now` was shown, as it is, at any place (true when
    // nothing was noted): a refill drops only such a record.
    bool RecordShown(const TaskList& now, std::size_t place) const;
    // Whether each record `now` leaves out as damaged was there as it is when shown (true when
    // nothing was noted): a rewrite then drops only records the show left out or listed so.
    bool LeftOutAsShown(const TaskList& now) const;

private:
    bool WasShown(const TaskRecordBytes& bytes) const;

    bool noted_ = false;
    std::vector<std::optional<TaskRecordBytes>> records_;
    std::vector<TaskRecordBytes> leftOut_;
};

}  // namespace qv
