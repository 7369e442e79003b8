#pragma once
// r_fopen: a text file opened by folder and name, read line by line or written with formatted
// lines. Created on the caller's stack; closes its stream when destroyed.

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
    std::FILE* Open(std::string_view name, std::string_view folder, const char* mode);
    // One line of at most size - 1 characters without its line end (CR LF or LF). Returns the
    // characters read including the removed line end (an empty line gives 1), or -1 at the end
    // of the file or when not open. A last line without a line end is returned too.
    int ReadLine(char* buffer, int size);
    // Formatted output; 1, or 0 when not open or the write failed.
    int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    long Length() const;
    void Rewind();
    int Close();

    bool IsOpen() const { return open_ != 0; }
    std::FILE* Stream() const { return stream_; }

private:
    std::FILE* stream_ = nullptr;
    int fd_ = -1;
    short open_ = 0;
};

}  // namespace qv
