#pragma once
// r_fopen: a text file opened by folder and name, read line by line or written with formatted
// lines. Created on the caller's stack; closes the file when destroyed.
//
// Text files travel to other machines and programs that expect CR LF line ends: a mode without
// "b" writes each line end as CR LF; a binary mode writes the bytes as given. Reading accepts
// CR LF and a lone LF in either mode.
//
// Reads go through the fault seam of platform/files and are buffered here; a read that fails is
// a state of its own (ReadFailed), never the end of the file. Writes go through a C stream on a
// duplicate of the descriptor, made only for a mode that writes.

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace qv {

class r_fopen {
public:
    // What ReadLine and Read return when a read of the file failed.
    static constexpr int kReadFailed = -2;

    r_fopen() = default;
    r_fopen(std::string_view name, std::string_view folder, const char* mode);
    ~r_fopen();
    r_fopen(const r_fopen&) = delete;
    r_fopen& operator=(const r_fopen&) = delete;

    // Opens folder + name (at most 79 characters) with a standard mode text; false when it
    // cannot (the object is then closed).
    [[nodiscard]] bool Open(std::string_view name, std::string_view folder, const char* mode);
    // One line of at most size - 1 characters without its line end (CR LF or LF). Returns the
    // characters read including the removed line end (an empty line gives 1), -1 at the end
    // of the file or when not open, kReadFailed when a read failed (then and on every later
    // call until Rewind). A last line without a line end is returned too. A NUL byte (only a
    // damaged file holds one) reads as a blank.
    [[nodiscard]] int ReadLine(char* buffer, int size);
    // Up to `count` bytes from the read position: fewer only at the end of the file; -1 when
    // not open, kReadFailed when a read failed.
    [[nodiscard]] long Read(void* buffer, std::size_t count);
    // A read of this file failed since it was opened or rewound.
    bool ReadFailed() const { return readFailed_; }
    // Formatted output, a lone LF stored as CR LF unless the mode is binary; 1, or 0 when not
    // open, not opened for writing, or the write failed.
    int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The bytes as given; false when not open for writing or the write failed.
    [[nodiscard]] bool Write(const void* data, std::size_t size);
    // The written bytes handed to the system; false when that failed.
    [[nodiscard]] bool Flush();
    long Length() const;
    // Reading and writing start again at the beginning; a failed read is forgotten.
    void Rewind();
    int Close();

    bool IsOpen() const { return open_ != 0; }

private:
    bool WriteText(const char* text, std::size_t length);
    // The next byte, -1 at the end, kReadFailed; `take` false leaves it to be read again.
    int NextByte(bool take = true);
    bool Fill();
    // Before a write: what is buffered for reading is read again from the file later.
    void DropReadBuffer();

    std::FILE* stream_ = nullptr;  // only for a mode that writes
    int fd_ = -1;
    short open_ = 0;
    bool binary_ = false;
    bool afterCr_ = false;  // the last byte written was a CR, so an LF that follows ends that line
    bool readFailed_ = false;
    std::string buffer_;      // bytes read and not yet taken: buffer_[taken_..]
    std::size_t taken_ = 0;
    off_t readAt_ = 0;        // the file offset after buffer_
};

}  // namespace qv
