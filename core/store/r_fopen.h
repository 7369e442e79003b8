#pragma once
// r_fopen: a text file opened by folder and name, read line by line or written with formatted
// lines. Created on the caller's stack; closes its stream when destroyed.
//
// Text files travel to other machines and programs that expect CR LF line ends: a mode without
// "b" writes each line end as CR LF; a binary mode writes the bytes as given. Reading accepts
// CR LF and a lone LF in either mode.

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace qv {

class r_fopen {
public:
    r_fopen() = default;
    r_fopen(std::string_view name, std::string_view folder, const char* mode);
    ~r_fopen();
    r_fopen(const r_fopen&) = delete;
    r_fopen& operator=(const r_fopen&) = delete;

    // Opens folder + name (at most 79 characters) with a standard mode text; returns the stream
    // or nullptr.
    [[nodiscard]] std::FILE* Open(std::string_view name, std::string_view folder, const char* mode);
    // One line of at most size - 1 characters without its line end (CR LF or LF). Returns the
    // characters read including the removed line end (an empty line gives 1), or -1 at the end
    // of the file or when not open. A last line without a line end is returned too. A NUL byte
    // (only a damaged file holds one) reads as a blank.
    [[nodiscard]] int ReadLine(char* buffer, int size);
    // Formatted output, a lone LF stored as CR LF unless the mode is binary; 1, or 0 when not
    // open or the write failed.
    int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    long Length() const;
    void Rewind();
    int Close();

    bool IsOpen() const { return open_ != 0; }
    std::FILE* Stream() const { return stream_; }

private:
    bool WriteText(const char* text, std::size_t length);

    std::FILE* stream_ = nullptr;
    int fd_ = -1;
    short open_ = 0;
    bool binary_ = false;
    bool afterCr_ = false;  // the last byte written was a CR, so an LF that follows ends that line
};

}  // namespace qv
