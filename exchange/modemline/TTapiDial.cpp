/*
 * Takes a modem line from opening through a call to its end, and runs a file transfer thread on
 * the connected call. Modem bytes reach LineReadable, and OnResult turns results into changes of
 * callHeld_ and connected_, events for the owner, or a hang-up. StartThread takes the port from
 * the notifier and lends it to the thread, whose notices return through RunInWindowThread. HandUp
 * during a transfer only asks for a stop; FTerminateEvent then joins the thread and closes the
 * line. busy_ keeps these endings from running inside one another.
 */
#include "exchange/modemline/TTapiDial.h"

#include <cerrno>
#include <condition_variable>
#include <map>

#include <QtCore/QMetaObject>
#include <QtCore/QSocketNotifier>
#include <QtCore/QThread>

#include "core/messages/PageMessages.h"
#include "exchange/modem/ModemFrames.h"
#include "exchange/modem/TWriteThread.h"
#include "platform/comm/ModemList.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv::exchange {

using comm::ModemResult;

namespace {

// These texts are UTF-8 here and go through Gb where they are used, because callers get GB2312.
constexpr const char* kNoModem = "端口被占用或没有调制解调";
constexpr const char* kNoAnswer = "端口被占用或调制解调未应答";
constexpr const char* kReceiving = "正在接收,请关闭接收后在再拨电话";
constexpr const char* kCannotDial = "电话拨不出去";
constexpr const char* kCallFailed = "呼叫失败";
constexpr const char* kDialFirst = "请先拨电话";
constexpr const char* kNoMemory = "内存空间不够";
// Texts of refusals the component adds.
constexpr const char* kInTransfer = "正在传输数据,请等传输结束";
constexpr const char* kPrefixTooLong = "文件名前缀太长";
constexpr const char* kNameTooLong = "文件名太长";

}  // namespace

// One relayed notice. The waiting thread and the queued call share ownership, so whichever
// finishes last frees it; the mutex guards finished.
struct TTapiDial::Waiting {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

// An errno without a case gives 0, which ProcessTelError does not list and so words as the general
// system error. EBADF, for example, becomes 0x8000002B and then the text about an invalid line
// handle.
std::uint32_t TelErrorFromErrno(int error) {
    switch (error) {
    case EBUSY: return kLineErrAllocated;
    case ENOENT:
    case ENODEV:
    case ENXIO: return kLineErrNoDevice;
    case EACCES:
    case EPERM: return kLineErrInUse;
    case EBADF: return kLineErrInvalLineHandle;
    case EINVAL:
    case ENOTTY: return kLineErrInvalParam;
    case ENOMEM: return kLineErrNoMem;
    case EAGAIN:
    case EMFILE:
    case ENFILE: return kLineErrResourceUnavail;
    case EIO: return kLineErrOperationFailed;
    default: return 0;
    }
}

TTapiDial::TTapiDial(QObject* owner) : QObject(owner) {}

// going_ is set before waitMutex_ is taken: a transfer thread in RunInWindowThread has either
// registered its wait already, and is woken here, or sees going_ and returns. Without this WaitFor
// would hang, since the window thread is busy here and cannot run the queued notice.
TTapiDial::~TTapiDial() {
    going_ = true;
    {
        std::lock_guard lock(waitMutex_);
        if (waiting_) {
            // Notifying under the waiter's own mutex means the thread is either asleep already or
            // has yet to test going_, so the wake-up cannot fall between its test and its sleep.
            std::lock_guard inner(waiting_->mutex);
            waiting_->done.notify_all();
        }
    }
    if (thread_) {
        thread_->Terminate();
        thread_->WaitFor();
        thread_.reset();
        // With the thread gone the flag must drop too, or HandUp below would only call StopComm
        // and leave the port open.
        transferring_ = false;
    }
    // HandUp returns at once while busy_ is set, so it is cleared to make sure the line really
    // closes.
    busy_ = false;
    HandUp(true);
}

void TTapiDial::SetModemName(const std::string& value) {
    if (value != modemName_) modemName_ = value;
}
void TTapiDial::SetPhoneNumber(const std::string& value) {
    if (value != phoneNumber_) phoneNumber_ = value;
}
void TTapiDial::SetFileNamePrefix(const std::string& value) {
    if (value != fileNamePrefix_) fileNamePrefix_ = value;
}
void TTapiDial::SetFilePath(const std::string& value) {
    if (value != filePath_) filePath_ = value;
}
void TTapiDial::SetRingNum(int value) {
    if (value != ringNum_) ringNum_ = value;
}

void TTapiDial::Fail(const std::string& text) { lastError_ = text; }

void TTapiDial::Raise(const TDialTextEvent& event, const char* utf8Text) {
    if (event) event(this, Gb(utf8Text));
}

// ---------------------------------------------------------------- the line

// The modems listed; nullopt, with the failure said, when the list did not read.
std::optional<std::vector<std::string>> TTapiDial::Modems() {
    std::optional<std::vector<std::string>> modems = comm::ListModems();
    if (!modems) Fail(comm::ModemListPath().string() + Gb("读文件错!"));
    return modems;
}

// The list is replaced on failure as well: both an unreadable list and one without modems leave it
// empty, and only the error text tells them apart.
bool TTapiDial::GetModemName(std::vector<std::string>& list) {
    const std::optional<std::vector<std::string>> modems = Modems();
    list = modems.value_or(std::vector<std::string>{});
    if (!modems) return false;
    if (list.empty()) {
        Fail(Gb(kNoModem));
        return false;
    }
    return true;
}

// Looks at no more than the first count modems. With two modems listed and the second one named, i
// = 0 makes the first a provisional choice and i = 1 replaces it; a name that is not found leaves
// the first. Case is ignored in the comparison. A count of 0 or an empty list ends in the no-modem
// error with deviceId_ at -1.
bool TTapiDial::TestAvailLine(int count) {
    const std::optional<std::vector<std::string>> listed = Modems();
    deviceId_ = -1;
    if (!listed) return false;
    const std::vector<std::string>& modems = *listed;
    for (int i = 0; i < count && i < static_cast<int>(modems.size()); ++i) {
        if (modemName_.empty()) {
            deviceId_ = i;
            break;
        }
        if (deviceId_ < 0) deviceId_ = i;  // the first data modem, unless the name is found
        if (text::UpperCase(modems[static_cast<std::size_t>(i)]) == text::UpperCase(modemName_)) {
            deviceId_ = i;
            break;
        }
    }
    if (deviceId_ < 0) {
        Fail(Gb(kNoModem));
        return false;
    }
    device_ = modems[static_cast<std::size_t>(deviceId_)];
    return true;
}

// Each step runs only if the one before it succeeded. A port that does not open and a modem that
// does not answer share one text.
bool TTapiDial::Open() {
    if (connected_) HandUp(true);
    ClearLine();
    lastError_.clear();
    const std::optional<std::vector<std::string>> listed = Modems();
    const std::vector<std::string> modems = listed.value_or(std::vector<std::string>{});
    std::string failure;
    if (!listed) {
        failure = lastError_;
    } else if (modems.empty()) {
        failure = Gb(kNoModem);
    } else if (!TestAvailLine(static_cast<int>(modems.size()))) {
        failure = lastError_;
    } else if (port_.Open(device_) != 0) {
        failure = Gb(kNoAnswer);
    } else if (!GetCommHandle()) {
        failure = lastError_;
    } else if (!TestModem()) {
        failure = Gb(kNoAnswer);
    } else if (!SetModem()) {
        return false;
    }
    if (!failure.empty()) {
        // Close goes through HandUp, which clears lastError_, so the reason is kept in a local and
        // put back afterwards.
        Close();
        lastError_ = failure;
        return false;
    }
    FreeCommHandle();
    // ClearLine removed the previous notifier, so this makes one for the descriptor of the port
    // just opened.
    WatchLine(true);
    return true;
}

// A closed port is reported as EBADF would be, through the telephony error table.
bool TTapiDial::GetCommHandle() {
    if (port_.IsOpen() && port_.Fd() >= 0) return true;
    std::string text;
    ProcessTelError(TelErrorFromErrno(EBADF), text);
    Fail(text);
    return false;
}

void TTapiDial::FreeCommHandle() {
    // The port stays with the line; the thread takes it while it runs.
}

bool TTapiDial::TestModem() {
    // A device with modem status lines shows the modem's signals; a pseudo-terminal has none,
    // and "AT" answered "OK" stands for them.
    if (const std::optional<int> status = port_.ModemStatus(); status.has_value() && *status != 0) return true;
    // Devices without status lines come here, and so does a status of 0, where no signal is
    // raised.
    return hayes_.Test(Timings.modemReplyMs);
}

bool TTapiDial::SetModem() { return port_.IsOpen(); }

// During a transfer this returns before the port is closed; FTerminateEvent closes it when the
// thread has ended.
bool TTapiDial::Close() {
    HandUp(true);
    return true;
}

// The notifier goes before the port closes, as it watches that port's descriptor. Clearing
// results_ keeps a half-read result of the old call from joining the first bytes of the next one.
// lastError_ is left to the callers.
void TTapiDial::ClearLine() {
    WatchLine(false);
    port_.Close();
    results_.Clear();
    device_.clear();
    deviceId_ = -1;
    callHeld_ = false;
    connected_ = false;
}

// Ends the call but leaves the port open and unwatched; the callers follow it with ClearLine.
void TTapiDial::DropCall() {
    if (port_.IsOpen() && (connected_ || callHeld_)) {
        WatchLine(false);
        if (connected_) {
            hayes_.HangUp(Timings.hangUp);  // online: DTR, else the escape and ATH0
        } else {
            hayes_.Command("ATH0", Timings.hangUp.replyMs);  // still dialling or ringing
        }
    }
    callHeld_ = false;
    connected_ = false;
}

// Called with final set, the line stays closed; otherwise receive mode opens it again.
bool TTapiDial::HandUp(bool final) {
    if (busy_) return true;
    busy_ = true;
    if (transferring_) {
        // The thread is using the port, so nothing is closed here. Mode 1 leaves the line closed
        // after the thread's end, and mode 2 lets FTerminateEvent open it again.
        StopComm(final || !ReadMark ? 1 : 2);
        busy_ = false;
        return true;
    }
    DropCall();
    ClearLine();
    lastError_.clear();
    if (!final && ReadMark && !going_) {
        // Cleared before Open, because a failing Open calls Close, and HandUp would return at once
        // with busy_ still set.
        busy_ = false;
        Open();
        return true;
    }
    busy_ = false;
    return true;
}

void TTapiDial::WatchLine(bool on) {
    if (!on || !port_.IsOpen()) {
        // The notifier is bound to one descriptor. Deleting it makes the next WatchLine(true)
        // build one for whatever port is open then.
        delete notifier_;
        notifier_ = nullptr;
        return;
    }
    if (notifier_ == nullptr) {
        notifier_ = new QSocketNotifier(port_.Fd(), QSocketNotifier::Read, this);
        QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { LineReadable(); });
    }
    notifier_->setEnabled(true);
}

void TTapiDial::LineReadable() {
    // During a transfer the bytes belong to the thread, and reading here would take them from it.
    if (!port_.IsOpen() || transferring_) return;
    std::uint8_t buffer[512];
    std::size_t got = 0;
    const comm::LineStatus status = port_.Read(buffer, sizeof buffer, 0, 0, got);
    if (status == comm::LineStatus::Failed) {
        LineClosed();
        return;
    }
    for (ModemResult r : results_.Feed(buffer, got)) {
        OnResult(r);
        // A result can close the line, as BUSY does in send mode; the results read after it are
        // then dropped.
        if (!port_.IsOpen()) break;
    }
}

void TTapiDial::LineClosed() {
    // The line is settled before the event, so in receive mode the owner hears of the loss after
    // the attempt to open the line again.
    if (!busy_) HandUp(false);
    Raise(OnUnexpectedClose, "线路被断开");
}

// callHeld_ covers a call from dialling or the first ring until its end, and connected_ is added
// by CONNECT. The endings clear both flags before HandUp, so DropCall sends no hang-up command for
// a call that is already over.
void TTapiDial::OnResult(ModemResult result) {
    switch (result) {
    case ModemResult::Ring:
        if (connected_ || callHeld_) return;  // rings of a call being answered
        callHeld_ = true;
        if (AutoAnswer) Answer();
        return;
    case ModemResult::Connect:
        // A CONNECT without a dialled or offered call is ignored.
        if (!callHeld_) return;
        connected_ = true;
        Raise(OnConnected, "电话已接通");
        if (ReadMark) GetsFile();
        return;
    case ModemResult::Busy:
        callHeld_ = connected_ = false;  // the modem has ended the call itself
        if (!busy_) HandUp(false);
        Raise(OnBusy, "电话占线");
        return;
    case ModemResult::NoCarrier:
    case ModemResult::NoAnswer:
    case ModemResult::NoDialtone:
    case ModemResult::Error:
        if (!callHeld_ && !connected_) return;  // not about a call
        callHeld_ = connected_ = false;
        if (!busy_) HandUp(false);
        Raise(OnDisconnect, "电话挂断");
        return;
    default: return;
    }
}

// A return of 1 means that dialling has begun, not that the call is connected; the outcome arrives
// later through OnResult. The number is checked before anything goes to the modem.
int TTapiDial::Dial() {
    if (ReadMark) {
        Fail(Gb(kReceiving));
        return 0;
    }
    if (!comm::IsDialableNumber(phoneNumber_)) {
        Fail(Gb(kCannotDial));
        return 0;
    }
    if (!port_.IsOpen() || callHeld_ || !hayes_.Dial(phoneNumber_)) {
        Fail(Gb(kCallFailed));
        return 0;
    }
    // Without this OnResult would ignore the CONNECT that follows.
    callHeld_ = true;
    Raise(OnCalling, "正在连接 ...");
    return 1;
}

// A refused answer ends the call through HandUp(false), so in receive mode the line is opened
// again before the owner is told.
void TTapiDial::Answer() {
    Raise(OnCalling, "正在连接 ...");
    if (!hayes_.Answer()) {
        if (!busy_) HandUp(false);
        Raise(OnDisconnect, "应答失败");
    }
}

bool TTapiDial::WaitForReply(long requestId, unsigned long) { return requestId >= 0; }

// ---------------------------------------------------------------- transfers

bool TTapiDial::SandFile(const std::vector<std::string>& names) {
    // The lengths are checked before fileList_ is replaced, so a refused request keeps the earlier
    // list.
    if (fileNamePrefix_.size() > modem::kMaxPrefix) {
        Fail(Gb(kPrefixTooLong));
        return false;
    }
    for (const std::string& name : names) {
        // Two limits apply: one to the prefix and name together, as they are sent, and one to the
        // name alone.
        if (fileNamePrefix_.size() + name.size() > modem::kMaxSentName || name.size() > modem::kMaxFileName) {
            Fail(Gb(kNameTooLong));
            return false;
        }
    }
    fileList_ = names;
    if (names.empty() || !connected_) return false;
    return StartSandFile() == 1;
}

int TTapiDial::StartSandFile() { return StartThread(true); }

int TTapiDial::GetsFile() { return StartThread(false); }

int TTapiDial::StartThread(bool sending) {
    if (transferring_) {
        Fail(Gb(kInTransfer));
        return 0;
    }
    // Sending needs a held call; receiving needs an open port in receive mode.
    if (sending ? !callHeld_ : !(port_.IsOpen() && ReadMark)) {
        Fail(Gb(kDialFirst));
        return 0;
    }
    if (!GetCommHandle()) return 0;
    std::string folder = filePath_;
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    if (folder.size() > modem::kMaxFileName) {
        Fail(Gb(kNameTooLong));
        return 0;
    }
    WatchLine(false);
    port_.ClearCancel();
    try {
        thread_ = std::make_unique<modem::TWriteThread>(port_, Timings.transfer);
    } catch (const std::bad_alloc&) {
        Fail(Gb(kNoMemory));
        // No transfer has begun, so the notifier gets the line back.
        WatchLine(true);
        return 0;
    }
    modem::TWriteThread& t = *thread_;
    // These notices run on the window thread while the transfer thread waits, so their handlers
    // can read the thread's fields without a lock.
    t.onStart = [this] { RunInWindowThread([this] { StartEvent(); }); };
    t.onEnd = [this] { RunInWindowThread([this] { EndEvent(); }); };
    t.onBlock = [this] { RunInWindowThread([this] { SendByteEvent(); }); };
    t.onFile = [this] { RunInWindowThread([this] { TotalByteEvent(); }); };
    // The thread ends the attempt after the notice; the owner hears of the dropped call after
    // the attempt's end, so that what it shows last is the line waiting again.
    t.onCarrierLost = [this] { carrierLost_ = true; };
    // Queued without waiting, unlike the notices above: FTerminateEvent waits for the thread to
    // end, and a thread waiting for it in turn would never end.
    t.onTerminate = [this] { QMetaObject::invokeMethod(this, [this] { FTerminateEvent(); }, Qt::QueuedConnection); };
    // The state and the thread's inputs are complete before Resume, since notices may come as soon
    // as the thread runs.
    transferring_ = true;
    carrierLost_ = false;
    stopMode_ = 0;
    t.receiveMode = ReadMark;
    if (sending) {
        t.fileList = fileList_;
        t.prefix = fileNamePrefix_;
    }
    t.folder = folder;
    t.Resume();
    return 1;
}

// Only asks the thread to stop. FTerminateEvent reads the mode: 0 means no stop was asked for, 1
// leaves the line closed, and another value opens it again in receive mode.
bool TTapiDial::StopComm(int mode) {
    stopMode_ = mode;
    if (transferring_ && thread_) thread_->Terminate();
    return true;
}

void TTapiDial::CarrierLost() {
    if (!transferring_) return;
    // With connected_ false, FTerminateEvent closes the line instead of keeping the call. HandUp
    // only requests the stop here, as the transfer is still marked as running.
    callHeld_ = connected_ = false;
    if (!busy_) HandUp(false);
    Raise(OnDisconnect, "电话挂断");
}

void TTapiDial::RunInWindowThread(const std::function<void()>& f) {
    // Waiting here for a call queued to this same thread would never end, so it runs directly.
    if (QThread::currentThread() == thread()) {
        f();
        return;
    }
    auto waiting = std::make_shared<Waiting>();
    {
        std::lock_guard lock(waitMutex_);
        // Tested under waitMutex_, so the destructor either finds this wait registered or has its
        // going_ seen here.
        if (going_) return;
        waiting_ = waiting;
    }
    QMetaObject::invokeMethod(
        this,
        [f, waiting] {
            f();
            std::lock_guard lock(waiting->mutex);
            waiting->finished = true;
            waiting->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(waiting->mutex);
    waiting->done.wait(lock, [&] { return waiting->finished || going_.load(); });
}

void TTapiDial::StartEvent() {
    if (OnStartComm) OnStartComm(this, Gb(ReadMark ? "开始接收数据 ..." : "开始发送数据 ..."));
}

void TTapiDial::EndEvent() {
    // The fault is worked out before OnStopComm so that its handler can read it. If one file was
    // unread and another unwritten, the unwritten one is reported.
    sendFault_.clear();
    if (thread_ && !thread_->UnreadFile().empty()) sendFault_ = modem::UnreadFileText(thread_->UnreadFile());
    // A file that arrived and could not be written is named: the line is not to blame either.
    if (thread_ && !thread_->UnwrittenFile().empty()) sendFault_ = FileWriteFaultText(thread_->folder + thread_->UnwrittenFile());
    if (OnStopComm && thread_) OnStopComm(this, thread_->Result());
    // The exchange resets the flag, so FTerminateEvent does not report the same loss twice.
    if (carrierLost_.exchange(false)) CarrierLost();
}

void TTapiDial::SendByteEvent() {
    // The number is the frame's full data size, even for a shorter last block, so it counts blocks
    // and not exact bytes.
    if (OnSendByteNum) OnSendByteNum(this, static_cast<std::int32_t>(modem::kFrameDataSize));
}

void TTapiDial::TotalByteEvent() {
    if (OnTotalByteNum && thread_) OnTotalByteNum(this, thread_->CurrentFileName(), static_cast<std::int32_t>(thread_->FileSize()));
}

void TTapiDial::FTerminateEvent() {
    // Covers a loss that EndEvent did not report.
    if (carrierLost_.exchange(false)) CarrierLost();
    if (busy_ || !thread_) return;
    busy_ = true;
    transferring_ = false;
    // The thread must have ended before it is destroyed and before this thread uses the port
    // again.
    thread_->WaitFor();
    thread_.reset();
    port_.ClearCancel();
    // The call survives only in send mode, still connected and with no stop requested. Everything
    // else ends the call and closes the line, and receive mode then opens it again unless the stop
    // mode is 1.
    if (stopMode_ == 0 && !ReadMark && connected_) {
        // All sent, or sending gave up: the call stays.
        WatchLine(true);
        busy_ = false;
        return;
    }
    DropCall();
    ClearLine();
    lastError_.clear();
    busy_ = false;
    // Nothing else follows a call's end: a line that would not open again (its device gone)
    // must be told, or the owner would go on waiting for calls that nobody answers.
    if (stopMode_ != 1 && ReadMark && !going_ && !Open()) Raise(OnUnexpectedClose, "线路被断开");
}

// ---------------------------------------------------------------- error texts

void TTapiDial::ProcessTelError(std::uint32_t code, std::string& text) {
    // Several codes share a text, such as 0x80000008 to 0x8000000B. A code not listed, 0 included,
    // gets the general text below.
    static const std::map<std::uint32_t, const char*> kTexts = {
        {0x80000001, "线路已被其他程序占用!"},
        {0x80000002, "错误的设备ID号!"},
        {0x80000003, "线路的负载模式不能转换到指定的负载模式!"},
        {0x80000005, "该地址的呼叫设备已被占用!"},
        {0x80000008, "拨号地址中含有服务方无法处理的控制字符!"},
        {0x80000009, "拨号地址中含有服务方无法处理的控制字符!"},
        {0x8000000A, "拨号地址中含有服务方无法处理的控制字符!"},
        {0x8000000B, "拨号地址中含有服务方无法处理的控制字符!"},
        {0x8000000C, "程序版本号与系统或服务方不兼容!"},
        {0x8000000E, "TELPHONE.INI系统参数文件被破坏,无法读取!"},
        {0x8000000F, "线路设备已被占用!"},
        {0x80000010, "无效的拨号地址!"},
        {0x80000012, "无效的地址模式!"},
        {0x80000013, "地址状态中含有无效的线路状态位!"},
        {0x80000014, "无效的拨号程序句柄hAPP!"},
        {0x80000015, "无效的拨号程序名字!"},
        {0x80000016, "无效拨号负载模式!"},
        {0x80000018, "无效的呼叫句柄hCALL!"},
        {0x80000019, "指定的呼叫参数无效!"},
        {0x8000001B, "无效的呼叫Select参数!"},
        {0x8000001C, "无效的呼叫状态!"},
        {0x80000022, "呼叫地址中的国家码是无效的!"},
        {0x80000025, "无效的拨号参数!"},
        {0x8000002B, "无效的线路句柄!"},
        {0x8000002C, "无效的线路状态!"},
        {0x8000002D, "无效的拨号参数!"},
        {0x8000002F, "无效的媒体模式!"},
        {0x80000032, "无效的参数!"},
        {0x80000035, "无效的指针!"},
        {0x80000036, "无效的呼叫权限设置Privilege!"},
        {0x80000037, "无效的传输速率!"},
        {0x8000003A, "无效的终端模式!"},
        {0x8000003B, "无效的TimeOut,或数值错误!"},
        {0x80000042, "DEVICEID指定的设备已从系统中拆除!"},
        {0x80000043, "TAPI的设备驱动程序不存在!"},
        {0x80000044, "系统已没有内存!"},
        {0x80000048, "操作失败!"},
        {0x80000049, "无效的操作!"},
        {0x8000004A, "传输速率过高，线路带宽不足!"},
        {0x8000004B, "TAPI资源不足，无法完成操作!"},
        {0x8000004D, "结构太小!"},
        {0x80000050, "TAPI通讯程序没初始化!"},
        {0x80000051, "用户到用户的信息太大!"},
        {0x80000052, "系统正在重新配置TAPI!"},
        {0x80000053, "呼叫拨号时地址阻塞!"},
    };
    const auto found = kTexts.find(code);
    text = Gb(found != kTexts.end() ? found->second : "其他系统错误!");
}

}  // namespace qv::exchange
