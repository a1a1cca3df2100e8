// Timed I/O sequences: writes that must follow an enabling write within four cycles (EEPROM
// EEMPE then EEPE, the watchdog's WDCE, CLKPR's CLKPCE, MCUCR's JTD and IVCE, SPMCSR before
// SPM, XMEGA's CCP). The compressor may move such a sequence whole, but never puts a call,
// jump or return between its writes: no occurrence boundary may fall inside one.
#pragma once
#include <cstdint>

#include "linker/compress/avr_model.h"

// Marks with WI_TIMED every instruction of the text that follows an enabling write up to
// and including the write it enables. Runs on the classified text (instruction lengths set).
void mark_timed_sequences(CodeRegion& text);

// True when an occurrence [s, e] would cut a timed sequence: a boundary before s or after e
// falls between two of its instructions.
bool cuts_timed_sequence(const CodeRegion& text, int32_t s, int32_t e);
