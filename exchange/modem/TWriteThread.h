#pragma once
// The thread that runs one side of the modem transfer protocol on a connected call: sending a
// list of files from a folder, or receiving files into a folder until the line stays quiet.
//
// The owner sets the fields, hooks the notifications and calls Resume. The notifications and
// the end are called on this thread; an owner with a window thread relays them there and waits
// (the thread's fields that it reads are stable meanwhile). Terminate asks the thread to stop:
// every wait of the thread returns at once.
//
// A received file is written under a work name that no outside name can equal and takes its
// name only after its last block arrived, at the size its header gave; a failed attempt leaves
// neither. A received name must pass the outside-name check (with room for the sender's mark).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "exchange/modem/ModemFrames.h"
#include "exchange/modem/ModemTimings.h"
#include "platform/comm/ByteLine.h"

namespace qv::files {
class ReplaceFile;
}

namespace qv::modem {

// What a send says of a file of its list that did not read: "(NAME)不能读,没有发送".
std::string UnreadFileText(const std::string& name);

class TWriteThread {
public:
    explicit TWriteThread(comm::ByteLine& line, ModemTimings timings = {});
    ~TWriteThread();  // asks the thread to stop and waits for it
    TWriteThread(const TWriteThread&) = delete;
    TWriteThread& operator=(const TWriteThread&) = delete;

    // Set before Resume.
    bool receiveMode = false;
    std::vector<std::string> fileList;  // names in `folder`, GB2312
    std::string prefix;                 // put before every sent name, at most 9 bytes
    std::string folder;                 // Windows folder, with its backslash
    std::function<void()> onStart;      // a send begins, or a receive attempt begins
    std::function<void()> onEnd;        // after sending, or after each receive attempt: Result()
    std::function<void()> onBlock;      // a data block built for sending, or written
    std::function<void()> onFile;       // a file begins: CurrentFileName(), FileSize()
    std::function<void()> onCarrierLost;  // the modem's "NO CARRIER" came between frames
    std::function<void()> onTerminate;  // the very last call of the thread

    void Resume();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Waits until the thread has ended (not from the thread itself).
    void WaitFor();
    bool Running() const { return running_; }

    const std::string& CurrentFileName() const { return currentName_; }
    std::uint32_t FileSize() const { return fileSize_; }
    bool Result() const { return result_; }
    // The name of a file of the list that is there but could not be read (the send ended at
    // once, before any frame of what did not read); empty when none.
    const std::string& UnreadFile() const { return unreadFile_; }
    // Receiving: the name of a file that arrived but could not be written (its work file not
    // made or written, or not put in its place); empty when none.
    const std::string& UnwrittenFile() const { return unwrittenFile_; }
    bool Fatal() const { return fatal_; }

    // The thread body and its steps; public for the tests that drive one step on a line.
    void Execute();
    bool SendFile();
    bool ReceiveFile();
    // Acts on a complete frame; returns the reply's base: -1 refuse, else the block + 1.
    int HandleDataFrame(const DataFrame& frame);
    bool WaitAck(std::uint32_t block);
    bool SendAck(std::uint8_t code, std::uint32_t block);
    void SetReceivedFileTime();
    std::uint32_t ExpectedBlock() const { return expected_; }
    bool FileOpen() const { return out_ != nullptr; }

private:
    struct Output;
    // Builds the frame of `block` from the file; false when its bytes did not read.
    [[nodiscard]] bool ReadBlock(std::uint32_t block, int fd, DataFrame& frame);
    void Notify(const std::function<void()>& f) {
        if (f) f();
    }
    void CloseReceived();  // an unfinished received file is removed
    // The modem's hang-up notice came between frames, or ends a frame cut short (`quiet`: the
    // read ended on a pause in the input).
    bool CarrierLost(const FrameScanner& scanner, bool quiet);

    comm::ByteLine& line_;
    ModemTimings timings_;
    std::thread thread_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> running_{false};
    bool fatal_ = false;
    bool result_ = false;
    std::string currentName_;
    std::string unreadFile_;
    std::string unwrittenFile_;
    std::uint32_t fileSize_ = 0;
    std::uint16_t dosTime_ = 0;
    std::uint16_t dosDate_ = 0;
    // Sending: the file's blocks read ahead, from `aheadAt_` on.
    std::vector<std::uint8_t> ahead_;
    std::uint64_t aheadAt_ = 0;
    // Receiving.
    std::unique_ptr<Output> out_;
    std::uint32_t expected_ = 0;
    bool completed_ = false;           // the last frame handled completed a file
    std::uint32_t lastDoneBlock_ = 0;  // the last block of the file completed last, 0 for none
};

}  // namespace qv::modem
