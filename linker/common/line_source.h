// The one line source of every text input (object files, archives, response files): reads a
// stream in blocks, or bytes already in memory, and hands out pieces that end after a
// newline or at a length limit, with the CR of a CR LF line end dropped, also where the CR
// ends a full-length piece.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

class LineSource {
public:
    LineSource() = default;
    explicit LineSource(FILE* stream) { reset(stream); }
    // Reads from stream (not owned) from its current position; null detaches.
    void reset(FILE* stream);
    // Reads the size bytes at data (not owned; they must stay while they are read).
    void resetBytes(const char* data, size_t size);
    // Up to max characters into buffer (which has room for max + 1), stopping after a
    // newline; NUL bytes are kept as they are. Returns the count, 0 at end of input.
    size_t readPiece(char* buffer, size_t max);
    // Bytes consumed from the stream's start, and a return to such a position.
    uint64_t offset() const { return block_start_ + pos_; }
    void seek(uint64_t offset);

private:
    bool fill();
    FILE* stream_ = nullptr;
    std::vector<char> bytes_;
    const char* data_ = nullptr;  // bytes_.data(), or the bytes given to resetBytes
    size_t pos_ = 0, end_ = 0;
    uint64_t block_start_ = 0;
};
