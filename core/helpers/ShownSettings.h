#pragma once
// A settings file a window reads as it shows it and stores back later (BHDEV.QV3's modem choice,
// NETLOG.QV3's logon), while windows of other programs may show and store it too. Its bytes are
// noted before the read (WriteBackFile's Note) and a store finds them unchanged under the hold,
// else stores nothing and says that another program changed or removed it since it was shown;
// the file is then read anew, so that the window shows what now stands and its next store goes
// over that, not over the copy read first. One that is there but did not read, or is damaged, is
// said, naming it: nothing of it is used, and nothing is stored over it.
//
// `How` is the reader's outcome, an enum with Read, Missing, Damaged and Unread.

#include <string>
#include <string_view>

#include "core/helpers/WriteBackFile.h"
#include "core/messages/PageMessages.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

template <class Record, class How>
class ShownSettings {
public:
    // Reads the file in `folder` (Windows) into `into`; a reader may leave `into` as it was
    // unless it read.
    using Reader = How (*)(std::string_view folder, Record& into);
    // Stores `record` in place of the file in `folder`: false (the old file kept) when it failed.
    using Writer = bool (*)(std::string_view folder, const Record& record);

    enum class Stored {
        Yes,        // stored
        Failed,     // the write failed: the file as it was
        Refused,    // another program changed or removed it since it was read, or holds it: said,
                    // and the file read anew
        NotStored,  // it did not read or was damaged as read: nothing stored over it, and `said`
                    // says so (what did not read as shown is never written over)
    };

    ShownSettings(std::string_view fileName, Reader read, Writer write)
        : fileName_(fileName), read_(read), write_(write) {}

    // Notes the file of `folder` and reads it: an empty record unless it read. The words to say
    // (GB2312, naming the file) when it is there but did not read or is damaged, else empty.
    std::string Read(std::string_view folder) {
        folder_ = std::string(folder);
        record_ = Record{};
        how_ = How::Unread;
        if (shown_.Note(Path()) != WriteBackFile::Taken::Unread) how_ = read_(folder_, record_);
        if (how_ != How::Read) record_ = Record{};
        return Fault();
    }
    // As read: an empty record for a file missing or not read.
    const Record& Shown() const { return record_; }
    How HowRead() const { return how_; }
    // The words of a file there that did not read or is damaged, else empty.
    std::string Fault() const {
        if (how_ == How::Damaged) return FileDamagedText(Path());
        return how_ == How::Unread ? FileReadFaultText(Path()) : std::string();
    }

    // Stores `record` in place of the file as read. `said`: the words of a write that failed,
    // of a file not stored over, or of the file read anew that did not read; else empty.
    Stored Store(const Record& record, std::string& said) {
        said.clear();
        // What it holds is not known: none of it may be written over.
        if (how_ == How::Damaged || how_ == How::Unread) {
            said = Fault() + "\n" + Gb("没有存盘");
            return Stored::NotStored;
        }
        switch (shown_.Save([&] { return write_(folder_, record); })) {
        case WriteBackFile::Saved::Yes:
            record_ = record;
            how_ = How::Read;
            return Stored::Yes;
        case WriteBackFile::Saved::Failed:
            said = FileWriteFaultText(Path());
            return Stored::Failed;
        case WriteBackFile::Saved::Refused:
            break;
        }
        said = Read(folder_);
        return Stored::Refused;
    }

    // `record`, stored in the file of `folder` just now by another window of this program: the
    // file as it stands is noted as shown.
    void StoredBeside(std::string_view folder, const Record& record) {
        folder_ = std::string(folder);
        record_ = record;
        how_ = How::Read;
        (void)shown_.Note(Path());
    }

    std::string Path() const { return files::JoinWindowsPath(folder_, fileName_); }

private:
    std::string fileName_;
    Reader read_;
    Writer write_;
    std::string folder_;
    Record record_{};
    How how_ = How::Missing;  // nothing read yet
    WriteBackFile shown_;
};

}  // namespace qv
