// Timed I/O sequences, found from the instruction stream. The registers are known by their
// data-space addresses (I/O address + 0x20 for OUT/SBI/CBI, as STS writes them) over the
// devices the linker serves; an address that means something else on another device only
// keeps a boundary out, which is always safe.
#include "linker/compress/timed_io.h"

#include <algorithm>
#include <vector>

namespace {

// The window of the hardware: the enabled write must come within four cycles, so within
// the next four instructions. A window is recognised when that write is in sight (same
// register, SPM after SPMCSR, any store after CCP); a write the stream cannot follow (a
// store through a pointer to the same register) is not recognised.
constexpr int WINDOW = 4;

// XMEGA's configuration change protection: data address 0x34, which OUT reaches at I/O
// address 0x34 (XMEGA maps I/O to data without the offset of the classic devices).
constexpr uint32_t CCP = 0x34, CCP_BY_OUT = 0x34 + 0x20;
constexpr uint32_t SPMCSR = 0x57;  // SPMCSR / SPMCR: the SPM instruction follows
constexpr uint32_t TIMED[] = {
    0x3C,  // EECR of the ATmega8 family (EEMWE then EEWE)
    0x3F,  // EECR of the ATmega48/88/168/328 family (EEMPE then EEPE)
    0x41,  // WDTCR of the ATmega8 family (WDCE)
    0x60,  // WDTCSR (WDCE)
    0x61,  // CLKPR (CLKPCE)
    0x55,  // MCUCR (JTD, IVCE)
    0x5B,  // GICR of the ATmega8 family (IVCE)
    SPMCSR,
    CCP,
    CCP_BY_OUT,
};

bool timed_register(uint32_t address) {
    return std::find(std::begin(TIMED), std::end(TIMED), address) != std::end(TIMED);
}

enum class Write { NONE, KNOWN, UNKNOWN, SPM };

// What the instruction at offset i writes: a known data address, a store through a pointer,
// SPM, or nothing.
Write write_of(const CodeRegion& text, uint32_t i, uint32_t& address) {
    const uint16_t w = text.word(i);
    if ((w & 0xF800) == 0xB800) {  // OUT A,Rr
        address = (((w >> 5) & 0x30) | (w & 0x0F)) + 0x20;
        return Write::KNOWN;
    }
    if ((w & 0xFD00) == 0x9800) {  // CBI, SBI
        address = ((w >> 3) & 0x1F) + 0x20;
        return Write::KNOWN;
    }
    if ((w & 0xFE0F) == 0x9200) {  // STS k,Rr
        if (i + 1 >= text.size) return Write::UNKNOWN;
        address = text.word(i + 1);
        return Write::KNOWN;
    }
    if (w == 0x95E8 || w == 0x95F8) return Write::SPM;
    // ST X/Y/Z (all forms) and STD: an address the stream does not show.
    if ((w & 0xFE00) == 0x9200 || (w & 0xD200) == 0x8200) return Write::UNKNOWN;
    return Write::NONE;
}

bool enabled_write(Write kind, uint32_t address, uint32_t enabling) {
    if (enabling == SPMCSR) return kind == Write::SPM;
    if (enabling == CCP || enabling == CCP_BY_OUT) return kind != Write::NONE;
    return kind == Write::KNOWN && address == enabling;
}

}  // namespace

void mark_timed_sequences(CodeRegion& text) {
    for (uint32_t i = 0; i < text.size; i += instruction_step(text.records[i])) {
        if (text.records[i].flags1 & WI_DELETED) continue;
        uint32_t enabling = 0;
        if (write_of(text, i, enabling) != Write::KNOWN || !timed_register(enabling)) continue;
        // Setting a bit of EECR enables only when it is EEMPE (EEMWE); SBI EECR,EEPE (EEWE)
        // and EERE start what they name.
        const uint16_t w = text.word(i);
        if ((w & 0xFF00) == 0x9A00 && (enabling == 0x3C || enabling == 0x3F) && (w & 7) != 2) continue;
        // The window runs to the enabled write; without one within reach there is none.
        std::vector<uint32_t> window;
        bool found = false;
        for (uint32_t j = i + instruction_step(text.records[i]); j < text.size && window.size() < WINDOW;
             j += instruction_step(text.records[j])) {
            if (text.records[j].flags1 & WI_DELETED) continue;
            window.push_back(j);
            uint32_t address = 0;
            const Write kind = write_of(text, j, address);
            if (enabled_write(kind, address, enabling)) {
                found = true;
                break;
            }
        }
        if (!found) continue;
        for (uint32_t j : window) text.records[j].flags3 |= WI_TIMED;
        // The enabled write enables nothing itself: go on after it.
        i = window.back();
    }
}

bool cuts_timed_sequence(const CodeRegion& text, int32_t s, int32_t e) {
    if (s >= 0 && uint32_t(s) < text.size && (text.records[s].flags3 & WI_TIMED)) return true;
    // The instruction after e, past any deleted words (removed NOPs keep nothing apart).
    uint32_t next = uint32_t(e) + 1;
    while (next < text.size && (text.records[next].flags1 & WI_DELETED)) ++next;
    return next < text.size && (text.records[next].flags3 & WI_TIMED);
}
