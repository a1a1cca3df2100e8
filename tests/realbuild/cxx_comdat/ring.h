// A ring buffer template and inline helpers that both sources instantiate: COMDAT groups
// the link keeps once.
#ifndef RING_H
#define RING_H
#include <stdint.h>

template <typename T, uint8_t N> class Ring {
public:
    bool push(T v) { if (count_ == N) return false; data_[(head_ + count_++) % N] = v; return true; }
    T pop() { T v = data_[head_]; head_ = (head_ + 1) % N; --count_; return v; }
    uint8_t size() const { return count_; }
    T sum() const { T s = 0; for (uint8_t i = 0; i < count_; ++i) s += data_[(head_ + i) % N]; return s; }
private:
    T data_[N];
    uint8_t head_ = 0, count_ = 0;
};

// Too big to inline everywhere: one copy of it in each object, one in the program.
__attribute__((noinline)) inline uint16_t checksum(const uint8_t* p, uint8_t n)
{
    uint16_t c = 0xffff;
    while (n--) { c ^= *p++; for (uint8_t k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xa001 : c >> 1; }
    return c;
}

template <typename T> __attribute__((noinline)) T clamp(T v, T lo, T hi) { return v < lo ? lo : v > hi ? hi : v; }

struct Stage {
    virtual int32_t apply(int32_t x) = 0;
};

template <int K> struct Scale : Stage {
    int32_t apply(int32_t x) override { return clamp<int32_t>(x * K, -100000, 100000); }
};

inline Ring<int32_t, 16>& shared_ring() { static Ring<int32_t, 16> r; return r; }

void produce(uint8_t seed);
int16_t unused_total();
int32_t consume();
#endif
