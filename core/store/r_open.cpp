/*
 * Keeps numbered records of one fixed length in a binary file laid out as a header, the field
 * descriptors, then the record slots. Create, Open and CreateLike all pass through OpenFile, which
 * checks the request and the header before the object stays open. From then on header_ in memory
 * leads: writers put bytes in the file first, then raise RecordCount and set dirty_, and Close
 * writes the header back. Record bytes go through RecordScramble under the header's key on their
 * way in and out. WriteFields and NewKey work while the file has no records, so they belong before
 * the first write.
 */
#include "core/store/r_open.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <random>
#include <string_view>

#include "core/context/TaskContext.h"
#include "core/store/Scramble.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr std::string_view kTaskDataMark = ".QF3\\DATA";
// Record numbers are 32-bit, so WriteRecords and MoveUp compare their sums with this in 64 bits
// before they touch the file.
constexpr std::int64_t kMaxRecordCount = std::numeric_limits<std::int32_t>::max();

// Files inside a task's DATA folder carry a key that must match the current task's year.
bool InTaskData(std::string_view path) {
    return text::UpperCase(path).find(kTaskDataMark) != std::string::npos;
}

// The last digit of the current task's year (0 without a task).
int YearDigit() {
    // A year text of "2023" gives 3. Without a usable digit the result is 0, so a task data file
    // then opens only if its key ends in 0.
    const std::string& year = Context().CurrentYearText;
    if (year.empty() || year.back() < '0' || year.back() > '9') {
        return 0;
    }
    return year.back() - '0';
}

// A short read counts as a failure, so a range that runs past the end of the file gives false even
// though some bytes may already be in the buffer. Callers that can use a partial result call
// files::ReadAt themselves.
bool ReadExactly(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    return files::ReadAt(fd, buffer, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
}

bool WriteExactly(int fd, const void* buffer, std::size_t count, std::int64_t offset) {
    return files::WriteAt(fd, buffer, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
}

template <std::size_t N>
std::string FixedText(const std::array<char, N>& field) {
    // The array need not hold a NUL: strnlen stops at N, so a field filled to its last byte is
    // still read within its bounds.
    return std::string(field.data(), ::strnlen(field.data(), N));
}

}  // namespace

r_open::r_open() = default;

r_open::r_open(std::string_view name, int mode, std::string_view version, int typeCode,
               int recordLength, std::string_view folder) {
    (void)Create(name, mode, version, typeCode, recordLength, folder);  // callers ask IsOpen()
}

r_open::r_open(std::string_view name, std::string_view folder, int access) {
    (void)Open(name, folder, access);  // callers ask IsOpen()
}

r_open::r_open(const r_open& source, std::string_view name, int access, std::string_view folder) {
    (void)CreateLike(source, name, access, folder);  // callers ask IsOpen()
}

r_open::~r_open() {
    Close();
}

// The source is reset after its members are taken, so the descriptor has one owner and the
// source's destructor does not close it a second time.
r_open::r_open(r_open&& other) noexcept
    : header_(other.header_), dirty_(other.dirty_), mode_(other.mode_), fd_(other.fd_),
      path_(std::move(other.path_)) {
    other.Reset();
}

r_open& r_open::operator=(r_open&& other) noexcept {
    // Assigning an object to itself must not reach Close, which would shut the very file that is
    // to be kept.
    if (this != &other) {
        // The file held so far is closed first, which writes its changed header; overwriting the
        // members without this would lose that header and leak the descriptor.
        Close();
        header_ = other.header_;
        dirty_ = other.dirty_;
        mode_ = other.mode_;
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.Reset();
    }
    return *this;
}

void r_open::Reset() {
    header_ = RecordFileHeader{};
    dirty_ = false;
    mode_ = 0;
    fd_ = 0;
    path_.clear();
}

// Gives up a half-opened or half-created file. Unlike Close it ignores dirty_, so a header that
// was refused or is incomplete is not written over what the file holds.
void r_open::Abandon() {
    if (IsOpen()) {
        (void)files::CloseShared(fd_);  // abandoned: the header is not written either
    }
    Reset();
}

int r_open::Create(std::string_view name, int mode, std::string_view version, int typeCode,
                   int recordLength, std::string_view folder) {
    return OpenFile(name, mode, version, typeCode, recordLength, folder);
}

// Maps the access code to a mode and a share digit through a table indexed by the code itself, so
// the row order must follow the kAccess constants. These modes never create a file, which is why a
// record length of 0 and an empty version pass the checks in OpenFile.
int r_open::Open(std::string_view name, std::string_view folder, int access) {
    struct Mapping {
        int mode;
        int share;
    };
    static constexpr Mapping kAccess[] = {
        {kModeReadWrite, 0},  // kAccessUpdate
        {kModeReadOnly, 1},   // kAccessRead
        {kModeReadWrite, 1},  // kAccessUpdateShared
        {kModeReadOnly, 0},   // kAccessReadExclusive
    };
    if (access < kAccessUpdate || access > kAccessReadExclusive) {
        Close();
        return 0;
    }
    const Mapping& m = kAccess[access];
    return OpenFile(name, m.mode, "", kTypePlain + m.share, 0, folder);
}

// Makes an empty file with the source's layout: OpenFile creates it, the descriptors are copied as
// raw bytes, and the header goes last. Until that last step the new file's own header says it has
// no fields, so it does not count descriptors that are not there yet. A source that cannot be read
// gives kCreateSourceUnread, apart from the 0 of a failed write. Read access is refused because
// the new file has to be written.
int r_open::CreateLike(const r_open& source, std::string_view name, int access,
                       std::string_view folder) {
    if (&source == this || !source.IsOpen() || access == kAccessRead) {
        Close();
        return 0;
    }
    const int share = access == kAccessUpdateShared ? 1 : 0;
    // The type is put back into the combined code OpenFile takes apart again: file type 3 with
    // share 1 becomes 31.
    const RecordFileHeader model = source.header_;
    const int fd = OpenFile(name, kModeCreate, FixedText(model.Version), model.FileType * 10 + share,
                            model.RecordLength, folder);
    if (fd <= 0) {
        return fd;
    }
    const std::size_t descriptorBytes = static_cast<std::size_t>(model.FieldCount) * kFieldDescriptorSize;
    if (descriptorBytes > 0) {
        std::vector<std::uint8_t> descriptors(descriptorBytes);
        if (!ReadExactly(source.fd_, descriptors.data(), descriptorBytes, kRecordHeaderSize)) {
            Abandon();
            return kCreateSourceUnread;
        }
        if (!WriteExactly(fd_, descriptors.data(), descriptorBytes, kRecordHeaderSize)) {
            Abandon();
            return 0;
        }
    }
    // Title, version, field layout and the other user integers come from the source. The signature
    // and key stay those written for this file, and the record count and first user integer start
    // at 0.
    RecordFileHeader header = model;
    header.Signature = header_.Signature;
    header.RecordCount = 0;
    header.UserInts[0] = 0;
    header.Key = header_.Key;  // this file's own key
    header_ = header;
    if (!WriteHeader()) {
        Abandon();
        return 0;
    }
    return fd;
}

// The common path of every open. Returns the descriptor (above 0), 0 when the request or the
// file's content is refused, or a negative errno when the system failed. Any file held before is
// closed first, even if the new request is then refused.
int r_open::OpenFile(std::string_view name, int mode, std::string_view version, int typeCode,
                     int recordLength, std::string_view folder) {
    Close();
    const bool creates = mode == kModeCreate || mode == kModeCreateWrite;
    const bool mayCreate = creates || mode == kModeOpenAlways;
    // The type code carries two values: 21 means file type 2 with share digit 1.
    const int fileType = typeCode / 10;
    const int share = typeCode % 10;
    if (mode < kModeReadWrite || mode > kModeOpenAlways || fileType < 1 || fileType > 3 || share < 0 ||
        share > 1 || version.size() > static_cast<std::size_t>(kMaxVersionLength)) {
        return 0;
    }
    // A new file needs records of at least one byte that its 16-bit length can hold.
    if (mayCreate && (recordLength < 1 || recordLength > std::numeric_limits<std::uint16_t>::max())) {
        return 0;
    }
    std::string path = files::JoinWindowsPath(folder, name);
    if (path.size() > static_cast<std::size_t>(kMaxPathLength)) {
        return 0;
    }
    const files::HostPath host = files::ToHostPath(path);
    if (!host) {
        return files::PathErrno(host);
    }

    struct Rule {
        files::Access access;
        files::Disposition disposition;
    };
    // Indexed by mode - 1, so the rows must stay in mode order; the range check above keeps the
    // index within the table.
    static constexpr Rule kRules[] = {
        {files::Access::ReadWrite, files::Disposition::OpenExisting},  // 1
        {files::Access::ReadWrite, files::Disposition::CreateAlways},  // 2
        {files::Access::Read, files::Disposition::OpenExisting},       // 3
        {files::Access::Write, files::Disposition::CreateAlways},      // 4
        {files::Access::ReadWrite, files::Disposition::OpenAlways},    // 5
    };
    const Rule& rule = kRules[mode - 1];
    // Creating modes ignore the share digit and deny nothing. For the others, digit 0 keeps other
    // readers out and digit 1 lets them in.
    const files::Share sharing =
        creates ? files::Share::DenyNone : (share == 0 ? files::Share::DenyRead : files::Share::DenyNone);
    // Starts as -EACCES so that the loop runs at least once. Only that error is tried again, up to
    // kOpenAttempts times; any other failure ends the loop at once.
    int fd = -EACCES;
    for (int attempt = 0; attempt < kOpenAttempts && fd == -EACCES; ++attempt) {
        fd = files::OpenShared(host.path, rule.access, rule.disposition, sharing);
    }
    if (fd < 0) {
        return fd;
    }
    // The members are set before the header is looked at, because the steps below depend on them:
    // Abandon closes fd_, and StartNewFile and the key check test path_ for the task data folder.
    fd_ = fd;
    mode_ = mode;
    path_ = std::move(path);

    std::uint8_t bytes[kRecordHeaderSize];
    // A creating mode has just emptied the file, and mode 4 opens it without read access, so no
    // read is tried.
    const ssize_t got = creates ? 0 : files::ReadAt(fd_, bytes, sizeof bytes, 0);
    // Mode 5 that finds an empty file treats it as new.
    if (creates || (got == 0 && mode == kModeOpenAlways)) {
        if (!StartNewFile(typeCode, recordLength, version)) {
            Abandon();
            return 0;
        }
        return fd_;
    }
    // A file shorter than a header is refused with 0, an empty one included unless the mode is 5;
    // a failed read passes its errno on.
    if (got != kRecordHeaderSize) {
        Abandon();
        return got < 0 ? static_cast<int>(got) : 0;
    }
    header_ = RecordFileHeader::Decode(bytes);
    if (const int usable = HeaderUsable(); usable <= 0) {
        Abandon();
        return usable;
    }
    // The key's last digit must be that of the current task's year: with a year ending in 3, the
    // key 481957263 is accepted and 481957262 is refused. This ties the file to its task, so a
    // file from another year's folder is not taken for this one.
    if (InTaskData(path_) && (header_.Key <= 0 || header_.Key % 10 != YearDigit())) {
        Abandon();
        return 0;
    }
    // Writing into a cut file would count the missing records as zeros and build on them.
    if (mode_ != kModeReadOnly && !HoldsItsRecords()) {
        Abandon();
        return 0;
    }
    // A header that counts no records over a file that holds some lost its count: read as it
    // stands, a full database would pass for an empty one. Not while another open appends to
    // the file (it counts its records when it closes).
    if (header_.RecordCount == 0 && RecordsOnDisk() > 0 && !files::WrittenElsewhere(fd_)) {
        Abandon();
        return 0;
    }
    return fd_;
}

// Fills a fresh header and writes it at once, so that the file can be opened again even if nothing
// more is stored. The version length has been checked by OpenFile, and the record length is kept
// in both its 16-bit and 32-bit fields.
bool r_open::StartNewFile(int typeCode, int recordLength, std::string_view version) {
    header_ = RecordFileHeader{};
    header_.FileType = static_cast<std::int16_t>(typeCode / 10);
    std::copy(kRecordSignature.begin(), kRecordSignature.end(), header_.Signature.begin());
    header_.RecordLength = static_cast<std::uint16_t>(recordLength);
    header_.RecordLength32 = recordLength;
    header_.DataOffset = kRecordHeaderSize;
    std::copy(version.begin(), version.end(), header_.Version.begin());
    // The key has to be drawn before WriteHeader so that it reaches the disk with the first
    // header; files outside the task data folder get none here.
    if (InTaskData(path_)) {
        NewKey();
    }
    return WriteHeader() == 1;
}

// Returns 1 for a header the other methods can rely on, 0 for a damaged one and a negative errno
// when the descriptors could not be read. A record length of 0 must be refused here because slot
// counts and buffer sizes are later divided by it.
int r_open::HeaderUsable() {
    const RecordFileHeader& h = header_;
    // The signature is looked at here and nowhere else: a header without it is no record file's,
    // whatever its other fields happen to say.
    if (std::string_view(h.Signature.data(), h.Signature.size()) != kRecordSignature) {
        return 0;
    }
    // The data offset has to match the field count exactly; otherwise record 1 would start inside
    // the descriptors or leave a gap behind them.
    if (h.RecordLength == 0 || h.RecordCount < 0 || h.FieldCount < 0 ||
        h.DataOffset != kRecordHeaderSize + kFieldDescriptorSize * h.FieldCount) {
        return 0;
    }
    if (h.FieldCount == 0) {
        return 1;
    }
    // Callers address a field's bytes from its first byte on: every field must lie in the record.
    const std::size_t size = static_cast<std::size_t>(h.FieldCount) * kFieldDescriptorSize;
    std::vector<std::uint8_t> bytes(size);
    // A file cut inside its descriptors is refused as damaged; a read that failed is the disk's.
    const ssize_t got = files::ReadAt(fd_, bytes.data(), size, kRecordHeaderSize);
    if (got < 0) {
        return static_cast<int>(got);
    }
    if (static_cast<std::size_t>(got) != size) {
        return 0;
    }
    for (std::size_t at = 0; at < size; at += kFieldDescriptorSize) {
        const FieldDescriptor f = FieldDescriptor::Decode(bytes.data() + at);
        const int span = FieldByteCount(f.Type, f.Width);
        // Positions count from 1 and include both ends. A field of 4 bytes with First 5 needs Last
        // to be at least 8, and Last may not pass the record length. Fields whose type and width
        // give no byte count are not checked.
        if (span > 0 && (f.First < 1 || f.First + span - 1 > f.Last || f.Last > h.RecordLength)) {
            return 0;
        }
    }
    return 1;
}

// Writes a changed header, then closes the descriptor in either case. The header's error takes
// precedence over the close's result, and a short write is reported as -EIO. The object is closed
// afterwards even on failure, so a second call returns 0.
int r_open::Close() {
    if (!IsOpen()) {
        return 0;
    }
    int result = 0;
    if (dirty_) {
        std::uint8_t bytes[kRecordHeaderSize];
        header_.Encode(bytes);
        const ssize_t written = files::WriteAt(fd_, bytes, sizeof bytes, 0);
        if (written != kRecordHeaderSize) {
            result = written < 0 ? static_cast<int>(written) : -EIO;
        }
    }
    const int closed = files::CloseShared(fd_);
    Reset();
    return result != 0 ? result : closed;
}

int r_open::WriteHeader() {
    if (!IsOpen()) {
        return 0;
    }
    std::uint8_t bytes[kRecordHeaderSize];
    header_.Encode(bytes);
    if (!WriteExactly(fd_, bytes, sizeof bytes, 0)) {
        return 0;
    }
    // Set although the header has just been written, so Close writes it once more with whatever
    // changed since.
    dirty_ = true;
    return 1;
}

// Lays the fields out one after another and stores them behind the header. Fields of 4 and 10
// bytes get positions 1 to 4 and 5 to 14, and the record length must then be exactly 14. Records
// must not exist yet, since a new field count moves the data offset and with it each record's
// place.
int r_open::WriteFields(int count, FieldDescriptor* fields) {
    if (!Writable() || header_.RecordCount != 0 || count < 0 ||
        count > std::numeric_limits<std::int16_t>::max() || (count > 0 && fields == nullptr)) {
        return 0;
    }
    // The layout is worked out on a copy, so the caller's array gets its positions only once
    // everything is in the file.
    std::vector<FieldDescriptor> laid(fields, fields + count);
    long position = 0;
    for (FieldDescriptor& f : laid) {
        f.First = static_cast<std::uint16_t>(position + 1);
        position += FieldByteCount(f.Type, f.Width);
        if (position > std::numeric_limits<std::uint16_t>::max()) {
            return 0;
        }
        f.Last = static_cast<std::uint16_t>(position);
    }
    if (position != header_.RecordLength) {
        return 0;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * kFieldDescriptorSize);
    for (int i = 0; i < count; ++i) {
        laid[i].Encode(bytes.data() + i * kFieldDescriptorSize);
    }
    // The descriptors follow the header; a second call on a new file replaces the first.
    if (!bytes.empty() && !WriteExactly(fd_, bytes.data(), bytes.size(), kRecordHeaderSize)) {
        return 0;
    }
    // Kept to undo the change in memory if the header cannot be written, and to see below whether
    // the layout shrank. Going from 5 fields to 3 leaves two descriptors beyond the new data
    // offset; RecordsOnDisk could count them as records, and OpenFile would then refuse the file
    // for having lost its count.
    const RecordFileHeader old = header_;
    header_.FieldCount = static_cast<std::int16_t>(count);
    header_.DataOffset = kRecordHeaderSize + kFieldDescriptorSize * count;
    if (!WriteHeader()) {
        header_ = old;
        return 0;
    }
    // A shorter layout over a longer one leaves no descriptor bytes behind to pass for records.
    if (old.DataOffset > header_.DataOffset && files::TruncateTo(fd_, static_cast<off_t>(header_.DataOffset)) != 0) {
        return 0;
    }
    std::copy(laid.begin(), laid.end(), fields);
    return 1;
}

// The caller's array must have room for FieldCount() entries. It is filled only after all
// descriptors have been read, so a failed read leaves it as it was.
int r_open::ReadFields(FieldDescriptor* fields) {
    if (!IsOpen() || header_.FieldCount <= 0) {
        return 0;
    }
    const std::size_t size = static_cast<std::size_t>(header_.FieldCount) * kFieldDescriptorSize;
    std::vector<std::uint8_t> bytes(size);
    if (!ReadExactly(fd_, bytes.data(), size, kRecordHeaderSize)) {
        return 0;
    }
    for (int i = 0; i < header_.FieldCount; ++i) {
        fields[i] = FieldDescriptor::Decode(bytes.data() + i * kFieldDescriptorSize);
    }
    return header_.FieldCount;
}

// Fields are numbered from 1. Success returns the file's field count, not k.
int r_open::ReadField(int k, FieldDescriptor& field) {
    if (!IsOpen() || k < 1 || k > header_.FieldCount) {
        return 0;
    }
    std::uint8_t bytes[kFieldDescriptorSize];
    if (!ReadExactly(fd_, bytes, sizeof bytes,
                     kRecordHeaderSize + static_cast<std::int64_t>(k - 1) * kFieldDescriptorSize)) {
        return 0;
    }
    field = FieldDescriptor::Decode(bytes);
    return header_.FieldCount;
}

std::int32_t r_open::RecordCount() const {
    return IsOpen() ? header_.RecordCount : 0;
}

std::uint16_t r_open::RecordLength() const {
    return IsOpen() ? header_.RecordLength : 0;
}

int r_open::FieldCount() const {
    return IsOpen() ? header_.FieldCount : 0;
}

int r_open::GetTitle(std::string& title) const {
    if (!IsOpen()) {
        return 0;
    }
    title = FixedText(header_.Title);
    return 1;
}

int r_open::SetTitle(std::string_view title) {
    if (!Writable() || title.size() > static_cast<std::size_t>(kMaxTitleLength)) {
        return 0;
    }
    // Cleared first so that a shorter title does not keep the tail of the longer one before it.
    // The change reaches the disk with the next header write, at the latest in Close.
    header_.Title.fill(0);
    std::copy(title.begin(), title.end(), header_.Title.begin());
    dirty_ = true;
    return 1;
}

std::int32_t r_open::GetUserInt(int n) const {
    // A number outside 1 to 5 gives 0, which cannot be told from a stored 0.
    return IsOpen() && n >= 1 && n <= 5 ? header_.UserInts[n - 1] : 0;
}

int r_open::SetUserInt(int n, std::int32_t value) {
    if (!Writable() || n < 1 || n > 5) {
        return 0;
    }
    header_.UserInts[n - 1] = value;
    dirty_ = true;
    return 1;
}

std::int32_t r_open::Key() const {
    return IsOpen() ? header_.Key : 0;
}

// Draws a nine-digit key: eight random digits from 1 to 9, then the year digit that OpenFile
// checks. The largest, 999999999, fits in 32 bits, and none is 0 or negative. It is refused once
// records exist, because they were scrambled with the old key and could no longer be read.
int r_open::NewKey() {
    if (!Writable() || header_.RecordCount != 0) {
        return 0;
    }
    std::mt19937 random(static_cast<std::uint32_t>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> digit(1, 9);
    std::int32_t key = 0;
    for (int i = 0; i < 8; ++i) {
        key = key * 10 + digit(random);
    }
    header_.Key = key * 10 + YearDigit();
    dirty_ = true;
    return 1;
}

// Counts slots from the file's size, independent of the header's count. The division drops a cut
// last slot: 100 bytes of data with slots of 21 bytes give 4 records. A size that cannot be read
// gives 0 as well.
std::int64_t r_open::RecordsOnDisk() const {
    struct stat info {};
    if (!IsOpen() || ::fstat(fd_, &info) != 0 || info.st_size <= header_.DataOffset) {
        return 0;
    }
    return (static_cast<std::int64_t>(info.st_size) - header_.DataOffset) / SlotSize();
}

// Returns the raw bytes from the offset on, still scrambled if the file has a key. A read that
// fails gives nullopt, while an offset at or past the end gives an empty string, so callers can
// tell the two apart.
std::optional<std::string> r_open::ReadToEnd(std::int64_t at) {
    if (!IsOpen() || at < 0) return std::nullopt;
    std::string bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t got = files::ReadAt(fd_, chunk, sizeof chunk, static_cast<off_t>(at));
        if (got < 0) return std::nullopt;
        if (got == 0) return bytes;
        bytes.append(chunk, static_cast<std::size_t>(got));
        at += got;
    }
}

bool r_open::HoldsItsRecords() const {
    return RecordsOnDisk() >= header_.RecordCount;
}

// True only when the mark was read and says absent. False covers a present record, a number out of
// range, an unflagged file and a failed read alike.
bool r_open::MarkedAbsent(std::int32_t n) const {
    if (!IsOpen() || !IsFlagged() || n < 1 || n > header_.RecordCount) return false;
    std::int8_t mark = 0;
    return ReadExactly(fd_, &mark, 1, SlotOffset(n)) && mark <= 0;
}

// In a flagged file one mark byte stands before each record, so records of 20 bytes take 21 on
// disk.
std::int64_t r_open::SlotSize() const {
    return static_cast<std::int64_t>(header_.RecordLength) + (IsFlagged() ? 1 : 0);
}

// Worked out in 64 bits, as a large record number times the slot size can pass 32. With slots of
// 21 bytes, record 3 starts 42 bytes after the data offset.
std::int64_t r_open::SlotOffset(std::int32_t n) const {
    return header_.DataOffset + static_cast<std::int64_t>(n - 1) * SlotSize();
}

// Fills slots first to last with zeros, which in a flagged file also marks them absent. An empty
// range succeeds, so callers can pass the gap before a record without checking that there is one.
// The bounds are 64-bit because the count plus one may not fit in 32. RecordCount is left to the
// caller.
bool r_open::WriteZeroSlots(std::int64_t first, std::int64_t last) {
    if (first > last) {
        return true;
    }
    const std::int64_t slot = SlotSize();
    // At least one slot goes into each write, even when a slot is larger than the buffer size.
    // With 10 slots a write, slots 4 to 27 go out as 4 to 13, 14 to 23 and 24 to 27.
    const std::int64_t perWrite = std::max<std::int64_t>(1, kMoveBufferBytes / slot);
    const std::vector<std::uint8_t> zeros(
        static_cast<std::size_t>(std::min(perWrite, last - first + 1) * slot));
    for (std::int64_t n = first; n <= last; n += perWrite) {
        const std::int64_t slots = std::min<std::int64_t>(perWrite, last - n + 1);
        if (!WriteExactly(fd_, zeros.data(), static_cast<std::size_t>(slots * slot),
                          SlotOffset(static_cast<std::int32_t>(n)))) {
            return false;
        }
    }
    return true;
}

// The buffer must hold a whole record. On an open file it is zeroed first, so a bad number, an
// absent record or a failed read leaves zeros and not old data. The number is not compared with
// RecordCount: a record beyond it is returned if its bytes are in the file.
int r_open::ReadRecord(std::int32_t n, void* buffer) {
    if (!IsOpen()) {
        return 0;
    }
    const int length = header_.RecordLength;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::memset(bytes, 0, length);
    if (n < 1) {
        return 0;
    }
    std::int64_t offset = 0;
    if (!PresentRecordOffset(n, offset)) {
        return 0;
    }
    if (!ReadExactly(fd_, bytes, length, offset)) {
        std::memset(bytes, 0, length);
        return 0;
    }
    RecordScramble(header_.Key).UnscrambleRecords(bytes, length, 1);
    return length;
}

// Gives the offset of the record's first data byte, past the mark in a flagged file. False means
// absent or unreadable; callers treat both as no record.
bool r_open::PresentRecordOffset(std::int32_t n, std::int64_t& offset) const {
    offset = SlotOffset(n);
    if (IsFlagged()) {
        std::int8_t mark = 0;
        if (!ReadExactly(fd_, &mark, 1, offset) || mark <= 0) {
            return false;
        }
        ++offset;
    }
    return true;
}

int r_open::WriteRecord(std::int32_t n, const void* buffer) {
    if (!Writable() || n < 1) {
        return 0;
    }
    const int length = header_.RecordLength;
    const int mark = IsFlagged() ? 1 : 0;
    const RecordScramble scramble(header_.Key);
    // The caller's buffer is never changed: a flagged or keyed record is written from a copy.
    std::vector<std::uint8_t> slot;
    const void* data = buffer;
    if (mark || scramble.Active()) {
        slot.resize(static_cast<std::size_t>(length + mark));
        // Without a mark this byte is overwritten by the copy that follows, since the record then
        // starts at slot[0].
        slot[0] = 1;
        std::memcpy(slot.data() + mark, buffer, length);
        scramble.ScrambleRecords(slot.data() + mark, length, 1);
        data = slot.data();
    }
    // Records between the old end and n are zeroed first: with 5 records, writing number 9 fills 6
    // to 8 and then stores 9. For a number within the count the gap is empty and nothing extra is
    // written.
    if (!WriteZeroSlots(std::int64_t{header_.RecordCount} + 1, n - 1) ||
        !WriteExactly(fd_, data, static_cast<std::size_t>(length + mark), SlotOffset(n))) {
        return 0;
    }
    // Raised only after the bytes are in the file, so a failed write does not count a record that
    // is not there. Overwriting an existing record leaves the count as it is.
    header_.RecordCount = std::max(header_.RecordCount, n);
    dirty_ = true;
    return length;
}

// Reads bytes from to to of record n, counted from 1 with both ends included, so 5 to 8 is 4
// bytes. The buffer is zeroed before the record is looked up and stays zero when the read fails.
int r_open::ReadPart(std::uint16_t from, std::uint16_t to, void* buffer, std::int32_t n) {
    if (!IsOpen() || from == 0 || to < from || to > header_.RecordLength || n < 1) {
        return 0;
    }
    const int size = to - from + 1;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::memset(out, 0, size);
    std::int64_t offset = 0;
    if (!PresentRecordOffset(n, offset)) {
        return 0;
    }
    const RecordScramble scramble(header_.Key);
    if (!scramble.Active()) {
        if (!ReadExactly(fd_, out, size, offset + from - 1)) {
            std::memset(out, 0, size);
            return 0;
        }
        return size;
    }
    // Scrambled words may straddle the part's ends: read the words around it as well.
    const int low = std::max(1, from - 4);
    // The window reaches up to 4 bytes beyond each side but stays within the record: for bytes 5
    // to 8 of a 20-byte record it covers 1 to 12, and the wanted part starts at index 4.
    // Unscramble is given these record positions, since the words are placed by position in the
    // record.
    const int high = std::min<int>(header_.RecordLength, to + 4);
    std::vector<std::uint8_t> window(static_cast<std::size_t>(high - low + 1));
    if (!ReadExactly(fd_, window.data(), window.size(), offset + low - 1)) {
        return 0;
    }
    scramble.Unscramble(window.data(), low, high);
    std::memcpy(out, window.data() + (from - low), size);
    return size;
}

int r_open::WritePart(std::uint16_t from, std::uint16_t to, const void* buffer, std::int32_t n) {
    if (!Writable() || from == 0 || to < from || to > header_.RecordLength || n < 1) {
        return 0;
    }
    const int size = to - from + 1;
    // Zeroes through n itself, not n - 1 as WriteRecord does: only a part is written below, so the
    // rest of a new record must already exist.
    if (!WriteZeroSlots(std::int64_t{header_.RecordCount} + 1, n)) {
        return 0;
    }
    std::int64_t offset = SlotOffset(n);
    // Writing a part also makes an absent record present again; its other bytes are whatever the
    // slot held.
    if (IsFlagged()) {
        const std::uint8_t present = 1;
        if (!WriteExactly(fd_, &present, 1, offset)) {
            return 0;
        }
        ++offset;
    }
    const RecordScramble scramble(header_.Key);
    bool written = false;
    if (!scramble.Active()) {
        written = WriteExactly(fd_, buffer, size, offset + from - 1);
    } else {
        const int low = std::max(1, from - 4);
        const int high = std::min<int>(header_.RecordLength, to + 4);
        std::vector<std::uint8_t> window(static_cast<std::size_t>(high - low + 1));
        // Bytes past the end of the file read as zero.
        const ssize_t got = files::ReadAt(fd_, window.data(), window.size(), offset + low - 1);
        if (got < 0) {
            return static_cast<int>(got);
        }
        {
            // The neighbouring bytes share words with the part, so the window is unscrambled, the
            // part replaced and the whole scrambled again. Writing just the part would make those
            // neighbours unreadable.
            scramble.Unscramble(window.data(), low, high);
            std::memcpy(window.data() + (from - low), buffer, size);
            scramble.Scramble(window.data(), low, high);
            written = WriteExactly(fd_, window.data(), window.size(), offset + low - 1);
        }
    }
    if (!written) {
        return 0;
    }
    header_.RecordCount = std::max(header_.RecordCount, n);
    dirty_ = true;
    return size;
}

// Cut off at the header's count: with 100 records, asking for 10 from number 95 reads 6. Flagged
// files are refused because their mark bytes would land between the records in the buffer.
std::int32_t r_open::ReadRecords(std::int32_t a, void* buffer, std::int32_t k) {
    if (!IsOpen() || IsFlagged() || a < 1 || a > header_.RecordCount || k < 1) {
        return 0;
    }
    return ReadPlainRecords(a, buffer, std::min(k, header_.RecordCount - a + 1));
}

// Like ReadRecords but not limited by the header's count, so the file's actual length decides how
// many records come back. The buffer must hold all k.
std::int32_t r_open::ReadRecordBlock(std::int32_t a, void* buffer, std::int32_t k) {
    if (!IsOpen() || IsFlagged() || a < 1 || k < 1) {
        return 0;
    }
    return ReadPlainRecords(a, buffer, k);
}

std::int32_t r_open::ReadPlainRecords(std::int32_t a, void* buffer, std::int32_t wanted) {
    const std::size_t length = header_.RecordLength;
    const std::size_t size = static_cast<std::size_t>(wanted) * length;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    const ssize_t got = files::ReadAt(fd_, bytes, size, SlotOffset(a));
    if (got < 0) {
        return 0;
    }
    // A file shorter than its count gives the whole records it has; no half record is passed on.
    const std::size_t whole = static_cast<std::size_t>(got) / length;
    // Clears what follows the last whole record. With 20-byte records, 5 wanted and 70 bytes read,
    // 3 are whole and bytes 60 to 99 become zero, the cut fourth one included.
    std::memset(bytes + whole * length, 0, size - whole * length);
    RecordScramble(header_.Key).UnscrambleRecords(bytes, static_cast<int>(length), whole);
    return static_cast<std::int32_t>(whole);
}

// Stores k records with one write, from a scrambled copy when the key is active so that the
// caller's buffer stays unchanged. As in WriteRecord, a gap before a is zeroed first and the count
// is raised last.
std::int32_t r_open::WriteRecords(std::int32_t a, const void* buffer, std::int32_t k) {
    if (!Writable() || IsFlagged() || a < 1 || k < 1 ||
        static_cast<std::int64_t>(a) + k - 1 > kMaxRecordCount) {
        return 0;
    }
    const std::size_t length = header_.RecordLength;
    const std::size_t size = static_cast<std::size_t>(k) * length;
    const RecordScramble scramble(header_.Key);
    std::vector<std::uint8_t> scrambled;
    const void* data = buffer;
    if (scramble.Active()) {
        const auto* in = static_cast<const std::uint8_t*>(buffer);
        scrambled.assign(in, in + size);
        scramble.ScrambleRecords(scrambled.data(), static_cast<int>(length), static_cast<std::size_t>(k));
        data = scrambled.data();
    }
    if (!WriteZeroSlots(std::int64_t{header_.RecordCount} + 1, a - 1) ||
        !WriteExactly(fd_, data, size, SlotOffset(a))) {
        return 0;
    }
    header_.RecordCount = std::max(header_.RecordCount, a + k - 1);
    dirty_ = true;
    return k;
}

int r_open::Truncate(std::int32_t n) {
    if (!Writable() || n < 0) {
        return 0;
    }
    // The cut lies where record n + 1 would start, so 0 keeps the header and descriptors. The
    // count changes only after the file has been cut.
    if (files::TruncateTo(fd_, static_cast<off_t>(header_.DataOffset + n * SlotSize())) != 0) {
        return 0;
    }
    header_.RecordCount = n;
    dirty_ = true;
    return 1;
}

// Returns how many records fit the buffer. When memory is short it tries again with one record
// fewer, and 0 means that not even one could be had.
std::int32_t r_open::AllocateMoveBuffer(std::vector<std::uint8_t>& buffer) const {
    // Records longer than the buffer still move, one at a time.
    const std::size_t length = header_.RecordLength;
    for (std::int32_t records = std::max<std::int32_t>(1, kMoveBufferBytes / static_cast<int>(length));
         records >= 1; --records) {
        try {
            buffer.resize(records * length);
            return records;
        } catch (const std::bad_alloc&) {
        }
    }
    return 0;
}

// In a flagged file only the mark is cleared: the count and the numbers of later records stay.
// Otherwise the records behind n move down by one, so their numbers change and the file gets
// shorter.
int r_open::DeleteRecord(std::int32_t n) {
    if (!Writable() || n < 1 || n > header_.RecordCount) {
        return 0;
    }
    if (IsFlagged()) {
        const std::uint8_t absent = 0;
        return WriteExactly(fd_, &absent, 1, SlotOffset(n)) ? 1 : 0;
    }
    std::vector<std::uint8_t> buffer;
    const std::int32_t perMove = AllocateMoveBuffer(buffer);
    if (perMove == 0) {
        return 0;
    }
    // Scrambled words sit at the same places in every record, so records move as they are.
    const std::size_t length = header_.RecordLength;
    const std::int32_t count = header_.RecordCount;
    // Goes upward so that each block is read before its place is overwritten. With 10 records, n 4
    // and 3 a move, 5 to 7 go to 4 to 6, then 8 to 10 to 7 to 9. Deleting the last record moves
    // nothing and just cuts the file.
    for (std::int32_t from = n + 1; from <= count;) {
        const std::int32_t records = std::min(perMove, count - from + 1);
        const std::size_t size = static_cast<std::size_t>(records) * length;
        if (!ReadExactly(fd_, buffer.data(), size, SlotOffset(from)) ||
            !WriteExactly(fd_, buffer.data(), size, SlotOffset(from - 1))) {
            return 0;
        }
        from += records;
    }
    if (files::TruncateTo(fd_, static_cast<off_t>(SlotOffset(count))) != 0) {
        return 0;
    }
    header_.RecordCount = count - 1;
    dirty_ = true;
    return 1;
}

int r_open::InsertRecord(std::int32_t n) {
    // One past the last record is allowed and appends a zero record; the sum is made in 64 bits
    // because the count may already be the largest 32-bit number.
    if (!Writable() || IsFlagged() || n < 1 || n > static_cast<std::int64_t>(header_.RecordCount) + 1) {
        return 0;
    }
    return MoveUp(n, 1);
}

int r_open::InsertRecords(std::int32_t a, std::int32_t k) {
    // Unlike InsertRecord, a must be an existing record, so this cannot append to the end or fill
    // an empty file.
    if (!Writable() || IsFlagged() || a < 1 || a > header_.RecordCount || k < 1) {
        return 0;
    }
    return MoveUp(a, k);
}

// Opens a gap of k zero records at a. Both callers have already ruled out flagged and unwritable
// files, so a slot here is exactly one record long. A failed read returns its negative errno,
// other failures 0.
int r_open::MoveUp(std::int32_t a, std::int32_t k) {
    const std::int32_t count = header_.RecordCount;
    if (static_cast<std::int64_t>(count) + k > kMaxRecordCount) {
        return 0;
    }
    std::vector<std::uint8_t> buffer;
    const std::int32_t perMove = AllocateMoveBuffer(buffer);
    if (perMove == 0) {
        return 0;
    }
    // From the end down, so that no record is overwritten before it has moved.
    const std::size_t length = header_.RecordLength;
    // With 10 records, a 4, k 2 and 3 a move, 8 to 10 go to 10 to 12, 5 to 7 to 7 to 9, and 4 to
    // 6. Slots 4 and 5 are then zeroed and the count becomes 12.
    for (std::int32_t last = count; last >= a;) {
        const std::int32_t first = std::max(a, last - perMove + 1);
        const std::size_t size = static_cast<std::size_t>(last - first + 1) * length;
        const ssize_t got = files::ReadAt(fd_, buffer.data(), size, SlotOffset(first));
        if (got < 0) {
            return static_cast<int>(got);
        }
        if (static_cast<std::size_t>(got) != size || !WriteExactly(fd_, buffer.data(), size, SlotOffset(first + k))) {
            return 0;
        }
        last = first - 1;
    }
    if (!WriteZeroSlots(a, a + k - 1)) {
        return 0;
    }
    header_.RecordCount = count + k;
    dirty_ = true;
    return 1;
}

}  // namespace qv
