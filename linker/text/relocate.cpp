// Relocation of pass 1: text records fill the text buffer, the relocation record that follows
// adds segment addresses and symbol values to its fields (AVR immediates, 12-bit relative
// branches, bytes, words) and hands the record to the code image or the EEPROM file.
#include "linker/text/relocate.h"

#include <algorithm>
#include <cstring>

#include "linker/text/areas.h"
#include "linker/common/intel_hex.h"
#include "linker/text/image.h"
#include "linker/text/records.h"
#include "linker/text/settings.h"
#include "linker/text/symbols.h"

RelocationState relocation;

namespace {

TextBuffer& text = relocation.text;

// One value of a record; a character that is no digit of the radix is taken as an empty
// field (0) and passed over, so a malformed line cannot stall the reader.
uint32_t readValue() {
    const char* before = reader.pos;
    uint32_t value = readNumber();
    if (reader.pos == before && moreOnLine()) getChar();
    return value;
}

uint32_t readPair() {
    uint32_t first = readValue() & 0xFF, second = readValue() & 0xFF;
    return reader.high_byte_first ? first << 8 | second : first | second << 8;
}

uint32_t fieldWord(int i) {
    uint32_t a = text.values[i] & 0xFF, b = text.values[i + 1] & 0xFF;
    return reader.high_byte_first ? a << 8 | b : a | b << 8;
}

void setFieldWord(int i, uint32_t word) {
    uint32_t lo = word & 0xFF, hi = word >> 8 & 0xFF;
    text.values[i] = reader.high_byte_first ? hi : lo;
    text.values[i + 1] = reader.high_byte_first ? lo : hi;
}

// AVR instruction words are low byte first whatever the module's byte order.
void setInstructionWord(int i, uint32_t word) {
    text.values[i] = word & 0xFF;
    text.values[i + 1] = word >> 8 & 0xFF;
}

uint32_t instructionWord(int i) { return (text.values[i] & 0xFF) | (text.values[i + 1] & 0xFF) << 8; }

void recordFarTarget(uint32_t address, uint32_t target) {
    if (CodeImage* image = findCodeImage(0)) image->far_targets.append(address, target);
}

bool branchInReach(int32_t k) { return k >= -2048 && k <= 2047; }

// The 12-bit field of a relative branch from the instruction ending at p to target, with
// the wrap-around rules; false (after the message) when no field can reach the target.
bool relativeField(uint32_t p, uint32_t target, const std::string& name, uint32_t& field) {
    const uint32_t wrap = settings.wrap_size;
    int32_t k = int32_t(target - p) / 2;
    if (wrap != 0 && (p >= 0x2000 || target >= 0x2000)) {
        reportError("%s PC too large for rcall or rjmp to '%s'", p >= 0x2000 ? "current" : "target",
                    name.c_str());
        return false;
    }
    if (branchInReach(k)) {
        field = uint32_t(k) & 0x0FFF;
        return true;
    }
    if (wrap != 0) {
        uint32_t around = p < target ? target - (p + wrap) : target + (wrap - p);
        int32_t wrapped = int32_t(around) / 2;
        if (branchInReach(wrapped)) {
            field = uint32_t(wrapped) & 0x0FFF;
            return true;
        }
    }
    reportError("offset too large for rcall or rjmp to '%s'", name.c_str());
    return false;
}

// Encodes a 12-bit relative branch at field i; p is the field's flash address.
void relocateBranch(int i, uint32_t value, uint32_t p, const std::string& name) {
    uint32_t w = instructionWord(i);
    const uint32_t instruction_address = p;
    p += 2;
    uint32_t target = value + 2 * (w & 0x0FFF);
    uint32_t opcode = w & 0xF000;
    int32_t k = int32_t(target - p) / 2;
    uint32_t field = 0;
    if (settings.compress && (settings.wrap_size != 0 || !branchInReach(k))) {
        // A one-word placeholder; the compressor's first disassembly resolves it.
        setInstructionWord(i, opcode == 0xC000 ? 0x940C : 0x940E);
        recordFarTarget(instruction_address, target / 2);
        relocation.placeholders.push_back({instruction_address, target, opcode == 0xC000, name});
        return;
    }
    relativeField(p, target, name, field);
    setInstructionWord(i, opcode | field);
}

void relocateImmediate(int i, uint32_t value, uint32_t mode, uint32_t addend) {
    const bool has_hibyte = mode & R_LDI_HIGH;
    uint32_t x = value + addend;
    if (has_hibyte) x >>= 8;
    x &= 0xFF;
    uint32_t w = instructionWord(i);
    setInstructionWord(i, (w & 0xF0F0) | (x & 0xF0) << 4 | (x & 0x0F));
}

void relocateByte(int i, uint32_t value, uint32_t mode) {
    if (!(mode & R_BYT2)) internalCheck("(mode & R_BYT2) != 0", __FILE__, __LINE__);
    uint32_t t = value + fieldWord(i);
    if (reader.high_byte_first) {
        text.values[i + 1] = t;
        text.keep[i] = false;
    } else {
        text.values[i] = t;
        text.keep[i + 1] = false;
    }
}

void relocateWord(int i, uint32_t value, uint32_t mode, uint32_t p) {
    uint32_t t = value + fieldWord(i);
    setFieldWord(i, t);
    if ((mode & R_WORD_ADDRESS) && t > 0xFFFF) recordFarTarget(p, t);
}

// The area number that opens R and P records; nullptr (after the message) when it is bad.
AreaSegment* readRecordSegment(const char* error) {
    uint32_t n = readPair();
    Module* module = reader.current_module;
    AreaSegment* segment = module && n < module->area_count ? module->area(n) : nullptr;
    if (!segment) reportError("%s", error);
    return segment;
}

bool readLeadingZeros(const char* error) {
    if (readValue() != 0 || readValue() != 0) {
        reportError("%s", error);
        return false;
    }
    return true;
}

// The name points into the symbol or area record, which outlives the record being read:
// copying it for every entry was a string copy per relocation.
struct EntryTarget {
    bool ok;
    uint32_t value;
    const std::string* name;
};

EntryTarget readEntryTarget(uint32_t mode, const char* symbol_error, const char* area_error) {
    uint32_t k = readPair();
    Module* module = reader.current_module;
    if (mode & R_SYM) {
        Symbol* s = k < module->symbol_count ? module->symbol(k) : nullptr;
        if (!s) {
            reportError("%s", symbol_error);
            return {false, 0, nullptr};
        }
        return {true, symbolValue(s), &s->name};
    }
    AreaSegment* segment = k < module->area_count ? module->area(k) : nullptr;
    if (!segment) {
        reportError("%s", area_error);
        return {false, 0, nullptr};
    }
    return {true, segment->address, &segment->area->name};
}

// Both values of a field must lie inside the text record.
bool fieldInRecord(uint32_t index) {
    // index + 1 would wrap for the largest index and pass as 0.
    if (index < uint32_t(text.count) && index + 1 < uint32_t(text.count)) return true;
    reportError("relocation field %u outside the text record", index);
    return false;
}

void emitRecord(AreaSegment* segment) {
    if (segment->area->name == "eeprom") {
        if (!relocation.eeprom_stream)
            relocation.eeprom_stream.reset(openImageOutput(settings.output_base, "eep", "w"));
        writeEepromRecord(relocation.eeprom_stream.get(), text.start, text.values + 2, text.keep + 2,
                          text.count - 2);
        return;
    }
    int data_count = std::max(text.count - 2, 0);
    storeRecord(text.start, text.values + 2, text.keep + 2, data_count);
}

}  // namespace

// The loop of moreOnLine and readValue in one pass over the line: per value, the blanks,
// the end test (end of line or ';'), the digits of the radix, and a character that is no
// digit passed over as an empty field.
void textRecord() {
    text = TextBuffer{};
    const char* p = reader.pos;
    const uint32_t radix = uint32_t(reader.radix);
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '\0' || *p == ';') break;
        const char* digits = p;
        uint32_t value = 0;
        for (uint32_t d; (d = lexer::digit_value[uint8_t(*p)]) < radix; ++p) value = value * radix + d;
        if (p == digits) ++p;
        if (text.count < TEXT_VALUES_MAX) {
            text.values[text.count] = value;
            text.keep[text.count] = true;
            ++text.count;
        }
    }
    reader.pos = p;
}

void relocationRecord() {
    readLeadingZeros("R input error");
    AreaSegment* segment = readRecordSegment("R area error");
    if (!segment) return;
    // A start past 4 GB must not wrap into low flash; the image's bounds check stops it.
    const uint64_t wide_start = uint64_t(fieldWord(0)) + segment->address;
    const uint32_t start = wide_start > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(wide_start);
    setFieldWord(0, start);
    text.start = start;
    uint32_t dropped = 0;
    while (moreOnLine()) {
        uint32_t mode = readValue() & 0xFF;
        uint32_t index = readValue();
        EntryTarget target = readEntryTarget(mode, "R symbol error", "R area error");
        if (!target.ok) return;
        uint32_t value = target.value;
        uint32_t p = start + index - 2 - dropped;
        uint32_t addend = 0;
        const bool immediate = mode & (R_LDI_LOW | R_LDI_HIGH);
        if (immediate) addend = readPair();
        else if (!(mode & R_BRANCH) && (mode & R_WORD_ADDRESS)) value /= 2;
        if (!fieldInRecord(index)) return;
        const int i = int(index);
        if (immediate) relocateImmediate(i, value, mode, addend);
        else if (mode & R_BRANCH) relocateBranch(i, value, p, *target.name);
        else if (mode & R_BYTE) relocateByte(i, value, mode);
        else relocateWord(i, value, mode, p);
        if ((mode & R_BYTE) && (mode & R_BYT2)) ++dropped;
    }
    emitRecord(segment);
}

void pagingRecord() {
    readLeadingZeros("P input error");
    AreaSegment* segment = readRecordSegment("P area error");
    if (!segment) return;
    Module* module = reader.current_module;
    while (moreOnLine()) {
        uint32_t mode = readValue() & 0xFF;
        uint32_t index = readValue();
        EntryTarget target = readEntryTarget(mode, "P symbol error", "P area error");
        if (!target.ok) return;
        if (!fieldInRecord(index)) return;
        setFieldWord(int(index), target.value + fieldWord(int(index)));
    }
    uint32_t paged_number = fieldWord(2);
    AreaSegment* paged = paged_number < module->area_count ? module->area(paged_number) : nullptr;
    if (!paged) {
        reportError("P area error");
        return;
    }
    if ((paged->area->base & 0xFF) || (fieldWord(4) & 0xFF))
        reportError("%s in '%s' area '%s'", "Page Definition Boundary Error",
                    paged->module ? paged->module->name.c_str() : "", paged->area->name.c_str());
}

void resolvePlaceholders() {
    CodeImage* image = findCodeImage(0);
    if (!image) return;
    setMessageContext(nullptr);
    for (const Placeholder& ph : relocation.placeholders) {
        if (uint64_t(ph.address) + 1 >= image->size) continue;
        uint32_t field = 0;
        if (!relativeField(ph.address + 2, ph.target, ph.name, field)) continue;
        uint32_t word = (ph.is_jump ? 0xC000 : 0xD000) | field;
        image->data[ph.address] = uint8_t(word);
        image->data[ph.address + 1] = uint8_t(word >> 8);
    }
}

