#include "exchange/modem/TWriteThread.h"

#include <algorithm>

#include "platform/files/DirectorySearch.h"
#include "platform/files/FileIo.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/OutsideName.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"

namespace qv::modem {

using comm::LineStatus;

namespace {

// A work name with two dots, the received name's extension last (a message naming the file
// names its work file too): no name that passes the outside-name check can equal it.
std::string ReceiveWorkSuffix(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot + 1 == name.size() ? std::string(".PART") : name.substr(dot);
}

}  // namespace

namespace {

// Runs of blocks read ahead and written behind: one file operation serves many frames.
constexpr std::size_t kFileRun = 273 * kFrameDataSize;  // 65,520 bytes

}  // namespace

struct TWriteThread::Output {
    FileHeader header;
    std::unique_ptr<files::ReplaceFile> work;
    int fd = -1;
    // Blocks received and not yet written, from `pendingAt` of the file on.
    std::vector<std::uint8_t> pending;
    std::uint64_t pendingAt = 0;

    bool Flush() {
        if (pending.empty()) return true;
        if (files::WriteAt(fd, pending.data(), pending.size(), static_cast<off_t>(pendingAt)) !=
            static_cast<ssize_t>(pending.size())) {
            return false;
        }
        pendingAt += pending.size();
        pending.clear();
        return true;
    }
    // Takes `length` bytes for `offset`; false when they cannot be written (they are not taken).
    bool Put(const std::uint8_t* data, std::size_t length, std::uint64_t offset) {
        if (offset != pendingAt + pending.size()) {
            if (!Flush()) return false;
            pendingAt = offset;
        }
        pending.insert(pending.end(), data, data + length);
        if (pending.size() >= kFileRun && !Flush()) {
            pending.resize(pending.size() - length);
            return false;
        }
        return true;
    }
};

std::string UnreadFileText(const std::string& name) { return "(" + name + ")" + Gb("不能读,没有发送"); }

TWriteThread::TWriteThread(comm::ByteLine& line, ModemTimings timings) : line_(line), timings_(timings) {}

TWriteThread::~TWriteThread() {
    Terminate();
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
    CloseReceived();
}

void TWriteThread::Resume() {
    running_ = true;
    line_.Attach();
    thread_ = std::thread([this] { Execute(); });
}

void TWriteThread::Terminate() {
    terminated_ = true;
    line_.Cancel();
}

void TWriteThread::WaitFor() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TWriteThread::Execute() {
    fatal_ = false;
    unreadFile_.clear();
    unwrittenFile_.clear();
    if (!receiveMode) {
        line_.Pause(timings_.senderStartPauseMs);
        Notify(onStart);
        result_ = false;
        for (const std::string& name : fileList) {
            currentName_ = name;
            line_.PurgeOutput();
            result_ = SendFile();
            if (!result_) break;
        }
        Notify(onEnd);
    } else {
        while (!terminated_ && !fatal_) {
            const std::int64_t since = line_.NowMs();
            bool input = false;
            while (!terminated_) {
                const std::int64_t waited = line_.NowMs() - since;
                if (waited >= timings_.receiverIdleMs) break;
                const LineStatus status = line_.WaitInput(static_cast<int>(std::min<std::int64_t>(timings_.receiverSliceMs, timings_.receiverIdleMs - waited)));
                if (status == LineStatus::Ok) {
                    input = true;
                    break;
                }
                if (status == LineStatus::Failed) {
                    fatal_ = true;
                    break;
                }
                if (status == LineStatus::Cancelled) break;
            }
            if (!input) break;
            Notify(onStart);
            result_ = ReceiveFile();
            if (!result_) line_.PurgeInput();
            Notify(onEnd);
        }
    }
    line_.PurgeInput();
    line_.PurgeOutput();
    running_ = false;
    line_.Detach();
    Notify(onTerminate);
}

bool TWriteThread::CarrierLost(const FrameScanner& scanner, bool quiet) {
    if (!scanner.CarrierLost() && !(quiet && scanner.EndsWithCarrierNotice())) return false;
    fatal_ = true;
    Notify(onCarrierLost);
    return true;
}

// ---------------------------------------------------------------- sending

bool TWriteThread::SendFile() {
    // A name of the list is a plain name in the folder, never a pattern or a path.
    if (currentName_.empty() || currentName_.find_first_of("*?\\/:") != std::string::npos) return false;
    const files::DirListing found = files::ListDirectory(folder + currentName_);
    if (found.Failed()) {
        unreadFile_ = currentName_;  // it may be there: not looked up is not missing
        return false;
    }
    if (found.entries.empty() || found.entries.front().isDirectory || found.entries.front().size > 0xFFFFFFFFull) return false;
    const files::DirEntry& entry = found.entries.front();
    const std::string sentName = prefix + entry.name;
    if (prefix.size() > kMaxPrefix || sentName.size() > kMaxSentName) return false;
    fileSize_ = static_cast<std::uint32_t>(entry.size);
    dosTime_ = static_cast<std::uint16_t>(entry.dosDateTime & 0xFFFF);
    dosDate_ = static_cast<std::uint16_t>(entry.dosDateTime >> 16);
    DataFrame frame = BuildHeaderFrame(FileHeader{fileSize_, dosTime_, dosDate_, sentName});
    Notify(onFile);

    const files::HostPath host = files::ToHostPath(folder + entry.name);
    const int fd = host ? files::OpenShared(host.path, files::Access::Read, files::Disposition::OpenExisting, files::Share::DenyWrite) : -1;
    if (fd < 0) {
        unreadFile_ = entry.name;  // there, but it would not open for reading
        line_.PurgeOutput();
        return false;
    }
    ahead_.clear();
    ahead_.reserve(kFileRun);  // an empty last block is built from it too
    aheadAt_ = 0;
    std::uint32_t block = 0;
    int writeTimeouts = 0;
    std::int64_t progress = line_.NowMs();
    std::size_t sent = 0;
    bool late = false;  // a write or a reply was late: the output queue may hold old frames
    bool ok = false;
    for (;;) {
        if (terminated_ || line_.NowMs() - progress > timings_.senderProgressMs) break;
        if (late && line_.OutputWaiting() > timings_.outputQueueLimit) {
            line_.PurgeOutput();
            sent = 0;
        }
        late = false;
        std::size_t written = 0;
        const LineStatus status = line_.Write(frame.data() + sent, kDataFrameSize - sent, timings_.senderWriteWaitMs, written);
        sent += written;
        if (status == LineStatus::TimedOut) {
            if (++writeTimeouts > timings_.senderMaxWriteTimeouts) break;
            line_.PurgeOutput();
            sent = 0;
            continue;
        }
        if (status == LineStatus::Failed) {
            fatal_ = true;
            break;
        }
        if (status == LineStatus::Cancelled) break;
        if (sent < kDataFrameSize) {
            late = true;
            continue;
        }
        sent = 0;
        if (!WaitAck(block)) {
            if (fatal_) break;
            late = true;
            continue;  // the same frame again; the progress timer keeps running
        }
        if (FrameType(frame) == kLastFrame) {
            ok = true;
            break;
        }
        ++block;
        // A block that did not read ends the send here: no frame is made of it.
        if (!ReadBlock(block, fd, frame)) {
            unreadFile_ = entry.name;
            break;
        }
        progress = line_.NowMs();
        writeTimeouts = 0;
    }
    (void)files::CloseShared(fd);  // read only: a failed close loses nothing
    if (!ok) line_.PurgeOutput();
    return ok;
}

bool TWriteThread::ReadBlock(std::uint32_t block, int fd, DataFrame& frame) {
    const std::uint64_t offset = static_cast<std::uint64_t>(block - 1) * kFrameDataSize;
    if (offset > fileSize_) return false;
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(kFrameDataSize, fileSize_ - offset));
    if (offset < aheadAt_ || offset + length > aheadAt_ + ahead_.size()) {
        // The run holds what the size sent in the header promises, all of it or the read failed.
        const std::size_t run = static_cast<std::size_t>(std::min<std::uint64_t>(kFileRun, fileSize_ - offset));
        ahead_.resize(run);
        const ssize_t got = run == 0 ? 0 : files::ReadAt(fd, ahead_.data(), run, static_cast<off_t>(offset));
        if (got != static_cast<ssize_t>(run)) {
            ahead_.clear();
            aheadAt_ = 0;
            return false;
        }
        aheadAt_ = offset;
    }
    BuildDataFrame(frame, ahead_.data() + (offset - aheadAt_), length, block, length == kFrameDataSize ? kMoreFrame : kLastFrame);
    Notify(onBlock);
    return true;
}

bool TWriteThread::WaitAck(std::uint32_t block) {
    FrameScanner scanner;
    const std::int64_t start = line_.NowMs();
    for (;;) {
        if (terminated_) return false;
        const std::int64_t waited = line_.NowMs() - start;
        if (waited >= timings_.senderReplyMs) return false;
        // One read takes the rest of a reply, or what came before the line paused: a reply
        // costs one wait and one read of the line.
        std::array<std::uint8_t, kAckFrameSize> buffer;
        const std::size_t want = kAckFrameSize - std::min(scanner.Buffered(), kAckFrameSize - 1);
        const int wait = static_cast<int>(std::min<std::int64_t>(timings_.senderReplyMs - waited, timings_.senderReadWaitMs));
        std::size_t got = 0;
        const LineStatus read = line_.Read(buffer.data(), want, wait, timings_.readIntervalMs, got);
        if (read == LineStatus::TimedOut) continue;
        if (read == LineStatus::Failed) {
            fatal_ = true;
            return false;
        }
        if (read == LineStatus::Cancelled) return false;
        scanner.Append(buffer.data(), got);
        AckFrame reply;
        while (scanner.TakeAckFrame(reply)) {
            // A late acknowledgement of an earlier block (the frame was sent again meanwhile)
            // is passed over, so one late reply does not make every later frame go twice.
            bool stale = false;
            for (std::uint32_t back = 1; back <= 2 && back <= block && !stale; ++back) {
                stale = CheckAck(reply, block - back);
            }
            if (!stale) return CheckAck(reply, block);
        }
        if (CarrierLost(scanner, got < want)) return false;
    }
}

// ---------------------------------------------------------------- receiving

bool TWriteThread::ReceiveFile() {
    FrameScanner scanner;
    expected_ = 0;
    CloseReceived();
    std::int64_t progress = line_.NowMs();
    bool done = false;
    for (;;) {
        if (terminated_ || line_.NowMs() - progress > timings_.receiverProgressMs) break;
        if (!out_ && line_.InputWaiting() == 0) break;  // the line went quiet before a header came
        std::array<std::uint8_t, kDataFrameSize> buffer;
        std::size_t got = 0;
        const std::size_t want = kDataFrameSize - scanner.Buffered();
        const LineStatus status = line_.Read(buffer.data(), want, timings_.receiverReadWaitMs, timings_.readIntervalMs, got);
        if (status == LineStatus::Failed) {
            fatal_ = true;
            break;
        }
        if (status == LineStatus::Cancelled) break;
        if (got == 0) continue;
        scanner.Append(buffer.data(), got);
        DataFrame frame;
        if (!scanner.TakeDataFrame(frame)) {
            if (CarrierLost(scanner, got < want)) break;
            continue;
        }

        // The last block of the file just completed, again: its acknowledgement was lost.
        if (!out_ && lastDoneBlock_ != 0 && CheckDataFrame(frame) && FrameType(frame) == kLastFrame &&
            FrameBlock(frame) == lastDoneBlock_) {
            if (!SendAck(kAck, lastDoneBlock_) && fatal_) break;
            done = true;
            break;
        }
        const int r = HandleDataFrame(frame);
        const bool completed = completed_;
        bool replied = false;
        if (r < 0) {
            replied = SendAck(kNak, expected_);
        } else {
            if (static_cast<std::uint32_t>(r) == expected_ + 1) ++expected_;
            replied = SendAck(kAck, expected_ - 1);
        }
        if (!replied && fatal_) break;
        if (completed) {
            SetReceivedFileTime();
            done = true;
            break;
        }
        progress = line_.NowMs();
    }
    if (!done) {
        CloseReceived();
        line_.PurgeInput();
    }
    return done || !scanner.MarkerSeen();
}

int TWriteThread::HandleDataFrame(const DataFrame& frame) {
    completed_ = false;
    if (!CheckDataFrame(frame)) return -1;
    const std::uint8_t type = FrameType(frame);
    const std::int16_t length = FrameLength(frame);
    const std::uint32_t block = FrameBlock(frame);
    if (type == kHeaderFrame) {
        FileHeader header;
        if (length < static_cast<std::int16_t>(kHeaderNameOffset + 1) || !ReadFileHeader(frame, header)) return -1;
        if (out_) {
            const FileHeader& open = out_->header;
            const bool same = header.name == open.name && header.size == open.size &&
                              header.dosDate == open.dosDate && header.dosTime == open.dosTime;
            if (same && expected_ <= 1) return 1;  // the header again: its acknowledgement was lost
            // Another file, or this one from its start again: what came of the old one goes.
            CloseReceived();
            expected_ = 0;
        }
        if (!files::IsSafeOutsideName(header.name, files::kMaxMarkedNameBase) ||
            folder.size() > kMaxFileName) {
            return -1;
        }
        currentName_ = header.name;
        fileSize_ = header.size;
        dosTime_ = header.dosTime;
        dosDate_ = header.dosDate;
        Notify(onFile);
        auto out = std::make_unique<Output>();
        out->header = header;
        out->work = std::make_unique<files::ReplaceFile>(folder + header.name, ReceiveWorkSuffix(header.name));
        const files::HostPath host = files::ToHostPath(out->work->WorkPath());
        out->fd = host ? files::OpenShared(host.path, files::Access::Write, files::Disposition::CreateAlways, files::Share::DenyWrite) : -1;
        if (out->fd < 0) {
            unwrittenFile_ = header.name;
            return -1;
        }
        out_ = std::move(out);
        return 1;
    }
    if (type != kMoreFrame && type != kLastFrame) return -1;
    if (!out_) return -1;
    if (type == kMoreFrame ? length != static_cast<std::int16_t>(kFrameDataSize)
                           : (length < 0 || length >= static_cast<std::int16_t>(kFrameDataSize))) {
        return -1;
    }
    if (expected_ == 0) return -1;  // no header acknowledged yet
    if (block != expected_) {
        // A repeated block is not written again. Far numbers answer like it: the sender's next
        // frame is refused anyway.
        return static_cast<int>(std::min(block, expected_ - 1)) + 1;
    }
    const std::uint64_t offset = static_cast<std::uint64_t>(block - 1) * kFrameDataSize;
    const std::uint64_t end = offset + static_cast<std::uint64_t>(length);
    // The file may not run past the size its header gave, and its last block ends there.
    if (end > out_->header.size || (type == kLastFrame && end != out_->header.size)) return -1;
    if (length > 0 && !out_->Put(&frame[kDataOffset], static_cast<std::size_t>(length), offset)) {
        unwrittenFile_ = out_->header.name;
        return -1;
    }
    if (type == kLastFrame) {
        const bool written = out_->Flush();
        const int fd = out_->fd;
        out_->fd = -1;
        if (files::CloseShared(fd) != 0 || !written || !out_->work->Commit()) {
            unwrittenFile_ = out_->header.name;
            CloseReceived();
            return -1;
        }
        // Sent again and written this time: no fault is left to tell of it.
        if (unwrittenFile_ == out_->header.name) unwrittenFile_.clear();
        out_.reset();
        completed_ = true;
        lastDoneBlock_ = block;
    }
    Notify(onBlock);
    return static_cast<int>(block) + 1;
}

bool TWriteThread::SendAck(std::uint8_t code, std::uint32_t block) {
    AckFrame reply;
    BuildAckFrame(reply, code, block);
    const std::int64_t start = line_.NowMs();
    std::size_t sent = 0;
    while (sent < kAckFrameSize) {
        const std::int64_t left = timings_.receiverReplyWriteMs - (line_.NowMs() - start);
        if (terminated_ || left <= 0) break;
        std::size_t written = 0;
        const LineStatus status = line_.Write(reply.data() + sent, kAckFrameSize - sent, static_cast<int>(left), written);
        sent += written;
        if (status == LineStatus::Failed) fatal_ = true;
        if (status != LineStatus::Ok) break;
    }
    if (sent == kAckFrameSize) return true;
    line_.PurgeOutput();
    return false;
}

void TWriteThread::SetReceivedFileTime() {
    // An impossible stamp leaves the time of arrival.
    (void)files::SetFileDosDateTime(folder + currentName_, (static_cast<std::uint32_t>(dosDate_) << 16) | dosTime_);
}

void TWriteThread::CloseReceived() {
    if (!out_) return;
    if (out_->fd >= 0) (void)files::CloseShared(out_->fd);  // the work file goes with it below
    out_.reset();  // the work file goes with it
}

}  // namespace qv::modem
