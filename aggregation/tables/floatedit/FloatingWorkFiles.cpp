/*
 * Moves the records of a floating table between a unit's file and the model that keeps the work
 * files. LoadC and LoadF set the type and the header groups, and Open then checks the unit's file
 * against them and hands all records to the model in one call. ToFile gathers the records again
 * and Save puts them in place of the unit's file, while TakeValues brings values back by record
 * position. A load must have succeeded before a save, which Save checks first.
 */
#include "aggregation/tables/floatedit/FloatingWorkFiles.h"

#include <algorithm>

#include "core/context/TaskContext.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"

namespace qv {

FloatingWorkFiles::Load FloatingWorkFiles::Open(std::string_view unitFile, int values,
                                                const std::vector<std::string>& heads) {
    const char type = model_.Type();
    // Closed before the file is read, so a load that is refused below does not leave the previous
    // table open.
    model_.Close();
    FloatingTableFile file;
    const FloatingTableFile::State state = file.Read(unitFile, Context().DataFolder, type);
    // Set before any return, so it always speaks of the latest load. A file of another shape also
    // gives Mismatch but leaves this false.
    damaged_ = state == FloatingTableFile::State::Damaged;
    // Shown without the records that did not read, a save would drop them.
    if (state == FloatingTableFile::State::Unread) return Load::Unread;
    // A file that opens but holds no record is not compared with the header; it is treated like a
    // missing one and gets new heads below.
    if (state == FloatingTableFile::State::Damaged ||
        (state == FloatingTableFile::State::Open && file.Count() > 0 &&
         !FloatingFileFitsHeader(file, values, static_cast<int>(groups_.size())))) {
        return Load::Mismatch;
    }
    // Tested before the sizes below are made from `values`, as a negative count would turn into a
    // huge one.
    if (values < 1) return Load::Failed;
    std::vector<FloatingGroup> groups;
    for (const FloatingHeaderGroup& g : groups_) groups.push_back({g.Text, g.Level, g.ChildCount});
    std::vector<FloatingResultRecord> records;
    if (state == FloatingTableFile::State::Open && file.Count() > 0) {
        records.resize(static_cast<std::size_t>(file.Count()));
        for (int i = 0; i < file.Count(); ++i) {
            FloatingResultRecord& r = records[static_cast<std::size_t>(i)];
            r.Text = file.Text(i);
            r.Group = file.GroupField(i);
            r.Values.resize(static_cast<std::size_t>(values));
            for (int k = 0; k < values; ++k) r.Values[static_cast<std::size_t>(k)] = file.Value(i, k);
        }
    } else {
        for (std::size_t i = 0; i < heads.size(); ++i) {
            // The index starts at 0, so one is added before the sign is turned: the third head
            // gets -3. Without it the first head would get 0, which IsHead does not take for a
            // head.
            records.push_back({heads[i], -static_cast<std::int32_t>(i + 1), std::vector<double>(static_cast<std::size_t>(values))});
        }
    }
    return model_.Adopt(values, std::move(groups), records);
}

FloatingWorkFiles::Load FloatingWorkFiles::LoadC(std::string_view unitFile, int values,
                                                 const std::vector<HeaderColumnItem>& header) {
    model_.SetType('C');
    groups_ = FloatingGroupsOfColumnHeader(header);
    std::vector<std::string> heads;
    for (const HeaderColumnItem& item : header) {
        // Items marked 'W' or 'L' give no head. The rest keep their order, because Open numbers
        // heads by position.
        if (item.Attrib != 'W' && item.Attrib != 'L') heads.push_back(item.Caption);
    }
    return Open(unitFile, values, heads);
}

FloatingWorkFiles::Load FloatingWorkFiles::LoadF(std::string_view unitFile, int values,
                                                 const std::vector<HeaderRowItem>& rowHeader) {
    model_.SetType('F');
    groups_ = FloatingGroupsOfRowHeader(rowHeader);
    std::vector<std::string> heads;
    for (const HeaderRowItem& item : rowHeader) heads.push_back(item.Caption);
    return Open(unitFile, values, heads);
}

// A record outside 1 to Count() has group field 0 and so gives "0", not an empty text.
std::string FloatingWorkFiles::NumberText(int k) const {
    const std::int32_t field = GroupField(k);
    return field < 0 ? std::string() : std::to_string(field);
}

std::optional<FloatingTableFile> FloatingWorkFiles::ToFile() {
    const int n = Values();
    // One flat array holds the values record by record: with n = 3, value 1 of record 2, both from
    // 0, is at 2 * 3 + 1 = 7.
    std::vector<double> all(static_cast<std::size_t>(Count()) * static_cast<std::size_t>(n));
    if (!model_.ReadValues(0, Count(), all)) return std::nullopt;
    const std::vector<std::string> names = model_.Names(0, Count());
    // Fewer names than records means they did not read whole; a file built from them would lose
    // records when saved.
    if (static_cast<int>(names.size()) < Count()) return std::nullopt;
    FloatingTableFile file(Type(), n);
    file.Reserve(Count());
    for (int k = 0; k < Count(); ++k) {
        const int i = file.AppendSubtotal(1, names[static_cast<std::size_t>(k)]);
        // Enterprises and heads are appended in the same way, so the model's group field is what
        // tells them apart in the file.
        file.SetGroupField(i, model_.Group(k));
        for (int j = 0; j < n; ++j) file.SetValue(i, j, all[static_cast<std::size_t>(k) * n + j]);
    }
    return file;
}

// Records are matched by position alone, up to the smaller of the two counts, and names and groups
// stay as they are. `file` needs Values() values in each record.
bool FloatingWorkFiles::TakeValues(const FloatingTableFile& file) {
    const int n = Values();
    const int count = std::min(file.Count(), Count());
    std::vector<double> all(static_cast<std::size_t>(count) * static_cast<std::size_t>(n));
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < n; ++j) all[static_cast<std::size_t>(i) * n + j] = file.Value(i, j);
    }
    return count == 0 || model_.WriteValues(0, count, all);
}

bool FloatingWorkFiles::Save(std::string_view name, int heldFd) {
    if (!IsOpen()) return false;
    // Gathered before the replacement is set up, so a failed read ends the save with the unit's
    // file untouched.
    const std::optional<FloatingTableFile> file = ToFile();
    if (!file) return false;
    files::ReplaceFile replace(files::JoinWindowsPath(Context().DataFolder, name));
    // Descriptor 0 is valid, so only a negative number stands for no hold.
    if (heldFd >= 0) replace.HoldsTarget(heldFd);
    // Commit runs only after a whole write; a failed write returns false and the old file stays.
    return file->WriteWork(replace) && replace.Commit();
}

}  // namespace qv
