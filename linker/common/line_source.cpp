// Block reading and the CR LF policy shared by every text input.
#include "linker/common/line_source.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t BLOCK_BYTES = 16384;
}

void LineSource::reset(FILE* stream) {
    stream_ = stream;
    pos_ = end_ = 0;
    block_start_ = 0;
    if (stream && bytes_.empty()) bytes_.resize(BLOCK_BYTES);
    data_ = bytes_.data();
    if (stream) {
        long at = std::ftell(stream);
        block_start_ = at > 0 ? uint64_t(at) : 0;
    }
}

// The bytes are one block that no fill follows: stream_ stays null.
void LineSource::resetBytes(const char* data, size_t size) {
    stream_ = nullptr;
    data_ = data;
    pos_ = 0;
    end_ = size;
    block_start_ = 0;
}

bool LineSource::fill() {
    if (pos_ < end_) return true;
    if (!stream_) return false;
    block_start_ += end_;
    pos_ = 0;
    end_ = std::fread(bytes_.data(), 1, bytes_.size(), stream_);
    data_ = bytes_.data();
    return end_ != 0;
}

void LineSource::seek(uint64_t offset) {
    if (offset >= block_start_ && offset <= block_start_ + end_) {
        pos_ = size_t(offset - block_start_);
        return;
    }
    if (!stream_) {  // in memory: a position past the end reads as the end
        pos_ = offset < end_ ? size_t(offset) : end_;
        return;
    }
    std::fseek(stream_, long(offset), SEEK_SET);
    block_start_ = offset;
    pos_ = end_ = 0;
}

size_t LineSource::readPiece(char* buffer, size_t max) {
    size_t n = 0;
    while (n < max) {
        if (!fill()) break;
        size_t take = std::min(end_ - pos_, max - n);
        const char* from = data_ + pos_;
        const void* newline = std::memchr(from, '\n', take);
        if (newline) take = size_t(static_cast<const char*>(newline) - from) + 1;
        std::memcpy(buffer + n, from, take);
        n += take;
        pos_ += take;
        if (newline) break;
    }
    if (n == max && n > 0 && buffer[n - 1] == '\r' && fill() && data_[pos_] == '\n') {
        ++pos_;
        buffer[n - 1] = '\n';
    } else if (n >= 2 && buffer[n - 1] == '\n' && buffer[n - 2] == '\r') {
        buffer[--n - 1] = '\n';
    }
    buffer[n] = '\0';
    return n;
}
