#pragma once
// r_open: the only code that reads or writes record files. Created on the caller's stack for
// one operation; closes the file (rewriting the header when it changed) when closed or destroyed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/RecordFileFormat.h"

namespace qv {

// Open modes of OpenFile.
inline constexpr int kModeReadWrite = 1;   // existing file, read and write, share by type code
inline constexpr int kModeCreate = 2;      // created or emptied, read and write, denies nothing
inline constexpr int kModeReadOnly = 3;    // existing file, read only, share by type code
inline constexpr int kModeCreateWrite = 4; // created or emptied, write only
inline constexpr int kModeOpenAlways = 5;  // existing or new file, read and write

// Access codes of Open.
inline constexpr int kAccessUpdate = 0;          // mode 1, deny read
inline constexpr int kAccessRead = 1;            // mode 3, deny none
inline constexpr int kAccessUpdateShared = 2;    // mode 1, deny none
inline constexpr int kAccessReadExclusive = 3;   // mode 3, deny read

// CreateLike's answer when the source's field descriptors did not read: no errno gives it.
inline constexpr int kCreateSourceUnread = -100000;

// Type code = file type x 10 + share code (0 deny read, 1 deny none). The system creates 10.
inline constexpr int kTypePlain = 10;

class r_open {
public:
    r_open();
    // Create: runs Create.
    r_open(std::string_view name, int mode, std::string_view version, int typeCode,
           int recordLength, std::string_view folder);
    // Open: runs Open.
    r_open(std::string_view name, std::string_view folder, int access);
    // Copy structure: runs CreateLike.
    r_open(const r_open& source, std::string_view name, int access, std::string_view folder);
    ~r_open();

    r_open(const r_open&) = delete;
    r_open& operator=(const r_open&) = delete;
    r_open(r_open&& other) noexcept;
    r_open& operator=(r_open&& other) noexcept;

    // Create, Open and CreateLike close what the object held and return what OpenFile returned
    // (0 for a refused access code or source; kCreateSourceUnread when the source's field
    // descriptors did not read, told from a failed write of the new file).
    [[nodiscard]] int Create(std::string_view name, int mode, std::string_view version, int typeCode,
               int recordLength, std::string_view folder);
    [[nodiscard]] int Open(std::string_view name, std::string_view folder, int access);
    [[nodiscard]] int CreateLike(const r_open& source, std::string_view name, int access, std::string_view folder);
    // The core open: a positive descriptor; negative when the operating system refused
    // (after the retries while access is denied) or the header or field descriptors did not
    // read; 0 when the arguments or header were refused.
    [[nodiscard]] int OpenFile(std::string_view name, int mode, std::string_view version, int typeCode,
                 int recordLength, std::string_view folder);
    // Rewrites the header when it changed and closes. 0 on success, or when not open; a failed
    // header write or close gives -errno (the descriptor is closed all the same).
    int Close();

    bool IsOpen() const { return fd_ > 0; }
    // The open file's descriptor, with the share marks of its open (0 when closed): for a run
    // that copies the file through its hold and keeps the hold until it commits the copy over it.
    int Descriptor() const { return fd_; }
    int Mode() const { return mode_; }
    const RecordFileHeader& Header() const { return header_; }
    // The Windows path this object opened ("" when closed).
    const std::string& Path() const { return path_; }

    // Header and fields.
    int WriteHeader();
    int WriteFields(int count, FieldDescriptor* fields);
    [[nodiscard]] int ReadFields(FieldDescriptor* fields);  // array of FieldCount() entries
    [[nodiscard]] int ReadField(int k, FieldDescriptor& field);
    std::int32_t RecordCount() const;
    std::uint16_t RecordLength() const;
    int FieldCount() const;
    [[nodiscard]] int GetTitle(std::string& title) const;
    int SetTitle(std::string_view title);
    std::int32_t GetUserInt(int n) const;
    int SetUserInt(int n, std::int32_t value);
    std::int32_t Key() const;
    int NewKey();
    bool IsFlagged() const { return header_.FileType >= 2; }
    // Whole records the file holds now behind its header and descriptors (0 when closed).
    [[nodiscard]] std::int64_t RecordsOnDisk() const;
    // Where the counted records end: what follows is no record of the file's.
    [[nodiscard]] std::int64_t EndOfRecords() const { return SlotOffset(header_.RecordCount + 1); }
    // The file's bytes from `at` to its end as they are on disk (EndOfRecords: records another
    // program appended and has not counted yet, or bytes of its own); nullopt when a read failed.
    [[nodiscard]] std::optional<std::string> ReadToEnd(std::int64_t at);
    // False when the file is shorter than its header's count says: cut by damage (a copy or a
    // write broken off). An open that may write refuses such a file, as it refuses a cut header;
    // a read-only open takes it, and its reads give what is whole. A file longer than its count
    // is sound: records appended are counted in the header only at close; but a count of 0 over
    // records on disk is a header that lost its count, and every open refuses it unless another
    // open is writing the file.
    [[nodiscard]] bool HoldsItsRecords() const;
    // True when record n of a flagged file is marked absent (its mark read, and says so): for a
    // reader that expects every record, damage, not a read that failed.
    [[nodiscard]] bool MarkedAbsent(std::int32_t n) const;

    // Records (numbers from 1; byte positions from 1).
    [[nodiscard]] int ReadRecord(std::int32_t n, void* buffer);
    int WriteRecord(std::int32_t n, const void* buffer);
    [[nodiscard]] int ReadPart(std::uint16_t from, std::uint16_t to, void* buffer, std::int32_t n);
    // The bytes written; 0 when nothing was; negative when the bytes around the part, which a
    // keyed file rewrites with it, did not read.
    int WritePart(std::uint16_t from, std::uint16_t to, const void* buffer, std::int32_t n);
    // k records from a of a plain file in one read, at most up to the header's count; returns
    // the whole records read (the rest of the buffer zeroed).
    [[nodiscard]] std::int32_t ReadRecords(std::int32_t a, void* buffer, std::int32_t k);
    // The same without looking at the header's count: a file longer than its count gives what
    // lies there, one ending early gives the whole records it has. The aggregation program reads
    // its value files this way.
    [[nodiscard]] std::int32_t ReadRecordBlock(std::int32_t a, void* buffer, std::int32_t k);
    std::int32_t WriteRecords(std::int32_t a, const void* buffer, std::int32_t k);
    int Truncate(std::int32_t n);
    int DeleteRecord(std::int32_t n);
    // 1 when inserted; 0 when not; negative when records to move did not read.
    int InsertRecord(std::int32_t n);
    int InsertRecords(std::int32_t a, std::int32_t k);

private:
    void Reset();
    // Closes the descriptor without writing the header and leaves the object closed.
    void Abandon();
    bool Writable() const { return IsOpen() && mode_ != kModeReadOnly; }
    // Fills the header image for a new file and writes it.
    bool StartNewFile(int typeCode, int recordLength, std::string_view version);
    // True when the header image read from the file is one the operations can rely on.
    // 1, 0 (refused), or negative when the field descriptors did not read.
    int HeaderUsable();
    // Bytes per record on disk (a mark byte more in flagged files) and where record n starts.
    std::int64_t SlotSize() const;
    std::int64_t SlotOffset(std::int32_t n) const;
    // Where record n's bytes start; false for an absent record of a flagged file or a short read.
    bool PresentRecordOffset(std::int32_t n, std::int64_t& offset) const;
    // Reads k plain records from a (a >= 1, k >= 1): the whole ones read, unscrambled.
    std::int32_t ReadPlainRecords(std::int32_t a, void* buffer, std::int32_t k);
    // Zero records first..last (absent in flagged files).
    bool WriteZeroSlots(std::int64_t first, std::int64_t last);
    // Moves records a..count up by k and writes k zero records at a.
    int MoveUp(std::int32_t a, std::int32_t k);
    // Work buffer for record moves; returns the records it holds (0 when none could be had).
    std::int32_t AllocateMoveBuffer(std::vector<std::uint8_t>& buffer) const;

    RecordFileHeader header_;
    bool dirty_ = false;
    int mode_ = 0;
    int fd_ = 0;
    std::string path_;
};

}  // namespace qv
