// AVR instruction texts for the Code Compressor's listings (.vec, .dis, .ds2, .vc2), made by
// a fixed order of mask tests; every decoded word is also classified by the model (avr_model).
// Words that match nothing are listed, never rejected.
#include "linker/compress/disassembler.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "linker/common/diagnostics.h"
#include "linker/compress/avr_model.h"

namespace {

// Indexed by the low four bits of the word. control_group takes 8, 9 and 0xC to 0xF before it
// looks here, so 0xB is the one index that can still yield a null pointer; index 4 holds a real
// string and is printed like a mnemonic.
const char* const ONE_OPERAND_NAMES[16] = {"COM", "NEG", "SWAP", "INC", "NULL", "ASR",
                                           "LSR", "ROR", nullptr, nullptr, "DEC"};
const char* const BIT_IO_NAMES[4] = {"CBI", "SBIC", "SBI", "SBIS"};
const char* const REGISTER_BIT_NAMES[4] = {"BLD", "BST", "SBRC", "SBRS"};
// The first eight test for a set status flag, the last eight for a clear one, both in flag-bit
// order. Bit 10 of the word picks the half: 0xF409 gives 8 * 1 + 1 = 9, BRNE.
const char* const BRANCH_NAMES[16] = {"BRCS", "BREQ", "BRMI", "BRVS", "BRLT", "BRHS",
                                      "BRTS", "BRIE", "BRCC", "BRNE", "BRPL", "BRVC",
                                      "BRGE", "BRHC", "BRTC", "BRID"};
// Indexed by the flag's bit number, so the order must stay that of the status register.
const char STATUS_FLAGS[] = "CZNVSHTI";

// Operand texts of one instruction word.
struct Operands {
    char rd[8], rr[8], rd_upper[8], rd_pair[8], movw_d[8], movw_r[8];
    char k8[8], k6[8], q[8], port[8];
    char pointer;

    // Extracts all the fields whatever the instruction is; only those that belong to the matched
    // pattern mean anything, and decode picks them. The longest texts, such as "0xFF", fit the
    // 8-byte buffers.
    explicit Operands(uint16_t w) {
        std::snprintf(rd, sizeof rd, "R%d", (w >> 4) & 0x1F);
        // The register number is split: bit 9 supplies its 16. In 0x2F01 that gives 16 + 1, so
        // R17, while bits 8 to 4 give R16 for rd.
        std::snprintf(rr, sizeof rr, "R%d", ((w >> 5) & 0x10) + (w & 0x0F));
        // Immediate instructions have only four register bits and reach R16 to R31.
        std::snprintf(rd_upper, sizeof rd_upper, "R%d", 16 + ((w >> 4) & 0x0F));
        std::snprintf(rd_pair, sizeof rd_pair, "R%d", 24 + 2 * ((w >> 4) & 3));
        std::snprintf(movw_d, sizeof movw_d, "R%d", 2 * ((w >> 4) & 0x0F));
        std::snprintf(movw_r, sizeof movw_r, "R%d", 2 * (w & 0x0F));
        // The constant lies on both sides of the register field: 0xE18A gives 0x10 + 0x0A = 0x1A,
        // with R24 as rd_upper.
        std::snprintf(k8, sizeof k8, "0x%02X", ((w >> 4) & 0xF0) + (w & 0x0F));
        std::snprintf(k6, sizeof k6, "0x%02X", ((w >> 2) & 0x30) + (w & 0x0F));
        // The displacement is scattered over bits 13, 11 to 10 and 2 to 0: 0xAD8F gives 32 + 24 +
        // 7 = 63.
        std::snprintf(q, sizeof q, "%d", ((w >> 8) & 0x20) + ((w >> 7) & 0x18) + (w & 7));
        std::snprintf(port, sizeof port, "0x%02X", ((w >> 5) & 0x30) + (w & 0x0F));
        pointer = (w & 0x0008) ? 'Y' : 'Z';
    }
};

// The group number tells which decoder found no match: 0 for loads, 1 for stores, 2 and 3 for the
// two places in control_group.
void unknown(char* text, int group, uint16_t w) {
    std::snprintf(text, DISASSEMBLY_TEXT_SIZE, "    // (%d) - %02X%02X", group, w >> 8, w & 0xFF);
}

// Writes a signed 12-bit distance as sign and magnitude: for 0xCFFF, k is 0xFFF and the text is
// -0x0001. The destination comes from the classification and is not derived from the field. The
// caller's buffer must hold 48 bytes.
void relative12(char* out, uint16_t w, int64_t destination) {
    unsigned k = w & 0x0FFF;
    const unsigned dest = unsigned(destination);
    if (k & 0x0800)
        std::snprintf(out, 48, "-0x%04X           ; Destination: 0x%06X", 0x1000 - k, dest);
    else
        std::snprintf(out, 48, "+0x%04X           ; Destination: 0x%06X", k, dest);
}

// Same layout for the 7-bit field of a branch, but here the destination is computed from pc,
// counted from the following word. For 0xF7F1 at 0x100, k is 0x7E, shown as -0x02, and the
// destination is 0x100 + 1 + 0x7E - 0x80 = 0xFF.
void relative7(char* out, uint16_t w, uint32_t pc) {
    unsigned k = (w >> 3) & 0x7F;
    if (k & 0x40)
        std::snprintf(out, 48, "-0x%02X             ; Destination: 0x%06X", 0x80 - k,
                      unsigned(pc + 1 + k - 0x80));
    else
        std::snprintf(out, 48, "+0x%02X             ; Destination: 0x%06X", k,
                      unsigned(pc + 1 + k));
}

void load_group(char* text, uint16_t w, uint16_t next, const Operands& o) {
    // These strings are used as formats with o.rd as the sole argument, so an entry must hold
    // exactly one %s. Null entries are listed as unknown.
    static const char* const forms[16] = {
        nullptr,           "    LD      %s,Z+", "    LD      %s,-Z", nullptr,
        " LPM\t\t%s,Z",    " LPM\t\t%s,Z+",     nullptr,            nullptr,
        nullptr,           "    LD      %s,Y+", "    LD      %s,-Y", nullptr,
        "    LD      %s,X", "    LD      %s,X+", "    LD      %s,-X", "    POP     %s"};
    const unsigned sub = w & 0x000F;
    // LDS carries its address in the second word, which is why next is passed in.
    if (sub == 0)
        std::snprintf(text, DISASSEMBLY_TEXT_SIZE, "    LDS     %s,0x%04X", o.rd, next);
    else if (forms[sub])
        std::snprintf(text, DISASSEMBLY_TEXT_SIZE, forms[sub], o.rd);
    else
        unknown(text, 0, w);
}

void store_group(char* text, uint16_t w, uint16_t next, const Operands& o) {
    static const char* const forms[16] = {
        nullptr,           "    ST      Z+,%s", "    ST      -Z,%s", nullptr,
        nullptr,           nullptr,             nullptr,            nullptr,
        nullptr,           "    ST      Y+,%s", "    ST      -Y,%s", nullptr,
        "    ST      X,%s", "    ST      X+,%s", "    ST      -X,%s", "    PUSH    %s"};
    const unsigned sub = w & 0x000F;
    if (sub == 0)
        std::snprintf(text, DISASSEMBLY_TEXT_SIZE, "    STS     0x%04X,%s", next, o.rd);
    else if (forms[sub])
        std::snprintf(text, DISASSEMBLY_TEXT_SIZE, forms[sub], o.rd);
    else
        unknown(text, 1, w);
}

// Decodes 0x9400 to 0x95FF. The tests depend on their order: the later ones rely on the low-nibble
// values already taken by the earlier ones.
void control_group(char* text, uint16_t w, const Operands& o, const InstructionFacts& facts) {
    const bool is_call = w & 0x0002;
    // Bit 0 belongs to the 22-bit address, so it is left out of the test; bit 1 alone separates
    // CALL from JMP.
    if ((w & 0x000C) == 0x000C) {
        const unsigned t = unsigned(facts.target);
        if (facts.placeholder)
            std::snprintf(text, DISASSEMBLY_TEXT_SIZE,
                          is_call ? "    RCALL   <0x%06X>" : "    RJMP   <0x%06X>", t);
        else
            std::snprintf(text, DISASSEMBLY_TEXT_SIZE,
                          is_call ? "    CALL    0x%06X" : "    JMP     0x%06X", t);
    } else if ((w & 0x010F) == 0x0008) {
        // Bit 7 clears the flag, bits 6 to 4 select it: 0x9478 is SEI and 0x94F8 is CLI.
        std::snprintf(text, DISASSEMBLY_TEXT_SIZE, (w & 0x0080) ? "    CL%c" : "    SE%c",
                      STATUS_FLAGS[(w >> 4) & 7]);
    } else if ((w & 0x000F) == 0x0009) {
        std::strcpy(text, (w & 0x0100) ? "    ICALL" : "    IJMP");
    } else if ((w & 0x010F) != 0x0108) {
        // Low nibble 8 with bit 8 set is kept out of this branch because RET, RETI, SLEEP and
        // their neighbours are told apart below.
        if (const char* name = ONE_OPERAND_NAMES[w & 0x000F])
            std::snprintf(text, DISASSEMBLY_TEXT_SIZE, "    %-8s%s", name, o.rd);
        else
            unknown(text, 3, w);
    } else if ((w & 0x0090) == 0) {
        std::strcpy(text, "    RET");
    } else if ((w & 0x0090) == 0x0010) {
        std::strcpy(text, "    RETI");
    } else {
        // Bit 7 is set here, since both RET and RETI have it clear, so the default is reached only
        // for 0x00E0.
        switch (w & 0x00E0) {
            case 0x0080: std::strcpy(text, "    SLEEP"); break;
            case 0x00A0: std::strcpy(text, "    WDR"); break;
            case 0x00C0: std::strcpy(text, "    LPM"); break;
            default: unknown(text, 2, w); break;
        }
    }
}

// Row is the top nibble, column is bits 11 to 10: 0x2F01 selects row 2, column 3, MOV. The null in
// row 0 is what remains there after NOP and MOVW.
const char* const REGISTER_PAIR_FORMS[4][4] = {
    {nullptr, "    CPC     %s,%s", "    SBC     %s,%s", "    ADD     %s,%s"},
    {"    CPSE    %s,%s", "    CP      %s,%s", "    SUB     %s,%s", "    ADC     %s,%s"},
    {"    AND     %s,%s", "    EOR     %s,%s", "    OR      %s,%s", "    MOV     %s,%s"},
};
// Indexed by the top nibble; decode handles 0 to 2 earlier, so the null entries are not used as
// formats.
const char* const IMMEDIATE_FORMS[8] = {nullptr,           nullptr,
                                        nullptr,           "    CPI     %s,%s",
                                        "    SBCI    %s,%s", "    SUBI    %s,%s",
                                        "    ORI     %s,%s", "    ANDI    %s,%s"};

// The texts, in the order the tests must be made.
void decode(char* text, uint32_t pc, uint16_t w, uint16_t next, const InstructionFacts& facts) {
    const Operands o(w);
    const unsigned top = w >> 12;
    // The size must match the 48 written into relative12 and relative7.
    char rel[48];
    // Bit 13 is part of the displacement, so the mask skips it and the test covers top nibbles 8
    // and 0xA. A zero displacement is still printed, as Z+0 or Y+0.
    if ((w & 0xD000) == 0x8000) {
        if (w & 0x0200)
            std::snprintf(text, DISASSEMBLY_TEXT_SIZE, "    STD     %c+%s,%s", o.pointer, o.q, o.rd);
        else
            std::snprintf(text, DISASSEMBLY_TEXT_SIZE, "    LDD     %s,%c+%s", o.rd, o.pointer, o.q);
    } else if (w == 0x0000) {
        // Must come before the register-pair table, whose entry for this word is null; the same
        // holds for MOVW below.
        std::strcpy(text, "    NOP");
    } else if (top == 0 && (w & 0x0F00) == 0x0100) {
        std::snprintf(text, DISASSEMBLY_TEXT_SIZE, "    MOVW    %s,%s", o.movw_d, o.movw_r);
    } else if (top <= 2) {
        const char* form = REGISTER_PAIR_FORMS[top][(w >> 10) & 3];
        if (form)
            std::snprintf(text, DISASSEMBLY_TEXT_SIZE, form, o.rd, o.rr);
        else
            std::strcpy(text, "    UNKOWN");
    } else if (top <= 7) {
        std::snprintf(text, DISASSEMBLY_TEXT_SIZE, IMMEDIATE_FORMS[top], o.rd_upper, o.k8);
    } else if ((w & 0xFE00) == 0x9000) {
        load_group(text, w, next, o);
    } else if ((w & 0xFE00) == 0x9200) {
        store_group(text, w, next, o);
    } else if ((w & 0xFE00) == 0x9400) {
        control_group(text, w, o, facts);
    } else if ((w & 0xFE00) == 0x9600) {
        std::snprintf(text, DISASSEMBLY_TEXT_SIZE,
                      (w & 0x0100) ? "    SBIW    %s,%s" : "    ADIW    %s,%s", o.rd_pair, o.k6);
    } else if ((w & 0xFC00) == 0x9800) {
        std::snprintf(text, DISASSEMBLY_TEXT_SIZE, "    %-8s0x%02X,%d", BIT_IO_NAMES[(w >> 8) & 3],
                      (w >> 3) & 0x1F, w & 7);
    } else if ((w & 0xFC00) == 0x9C00) {
        std::snprintf(text, DISASSEMBLY_TEXT_SIZE, "    MUL     %s,%s", o.rd, o.rr);
    } else if (top == 0xB) {
        if (w & 0x0800)
            std::snprintf(text, DISASSEMBLY_TEXT_SIZE, "    OUT     %s,%s", o.port, o.rd);
        else
            std::snprintf(text, DISASSEMBLY_TEXT_SIZE, "    IN      %s,%s", o.rd, o.port);
    } else if (top == 0xC || top == 0xD) {
        relative12(rel, w, facts.target);
        std::snprintf(text, DISASSEMBLY_TEXT_SIZE, top == 0xC ? "    RJMP    %s" : "    RCALL   %s",
                      rel);
    } else if (top == 0xE) {
        std::snprintf(text, DISASSEMBLY_TEXT_SIZE, "    LDI     %s,%s", o.rd_upper, o.k8);
    } else if ((w & 0xF800) == 0xF800) {
        std::snprintf(text, DISASSEMBLY_TEXT_SIZE, "    %-8s%s,%d",
                      REGISTER_BIT_NAMES[(w >> 9) & 3], o.rd, w & 7);
    } else {  // (w & 0xF800) == 0xF000: the last pattern left
        relative7(rel, w, pc);
        std::snprintf(text, DISASSEMBLY_TEXT_SIZE, "    %-8s%s",
                      BRANCH_NAMES[8 * ((w >> 10) & 1) + (w & 7)], rel);
    }
}

// Clears the reference region however writeListing ends.
struct ReferenceScope {
    InstructionModel& model;
    ReferenceScope(InstructionModel& m, CodeRegion& reference) : model(m) {
        model.reference_region = &reference;
    }
    // Also runs when writeListing throws CompressorAbort. It stores null, not the earlier value,
    // so scopes on one model must not be nested.
    ~ReferenceScope() { model.reference_region = nullptr; }
};

}  // namespace

// Reads the words, has the model classify the instruction, then lets decode turn word and facts
// into text. The returned length is the step to the next instruction, so callers must start on an
// instruction's first word.
uint32_t disassemble(const InstructionModel& model, uint32_t pc, CodeRegion& region, char* text) {
    // The subtraction is unsigned: a pc below start_pc wraps to a huge offset, so the single
    // comparison catches both ends.
    const uint32_t offset = pc - region.start_pc;
    if (offset >= region.size) internalCheck("pc - start_pc < size", __FILE__, __LINE__);
    // Read before classifying: a placeholder's word is rewritten by the classification.
    const uint16_t w = region.word(offset);
    // A two-word instruction on the region's last word gets 0 as its second word instead of a read
    // past the end.
    const uint16_t next = offset + 1 < region.size ? region.word(offset + 1) : 0;
    const InstructionFacts facts = classify_instruction(model, region, pc);
    if (text) decode(text, pc, w, next, facts);
    return facts.length;
}

// Works in two passes, because an instruction can be the target of a later one that jumps back:
// the flags are printed only once the whole region has been classified.
void writeListing(const InstructionModel& model, CodeRegion& region, const char* file_name) {
    if (region.size == 0) return;
    FileHandle file;
    if (file_name) {
        // Opened before the first instruction is classified, so a failure leaves the region's
        // records untouched by this call.
        file.reset(createOutputFile(file_name, "w"));
        if (!file) {
            std::fprintf(stderr, "can't write to %s\n", file_name);
            throw CompressorAbort{};
        }
    }
    // Only full regions keep their lines; a listing of any other region keeps them here.
    std::vector<std::string> local_lines;
    if (file && region.lines.empty()) local_lines.resize(region.size);
    std::vector<std::string>& lines = region.lines.empty() ? local_lines : region.lines;
    char text[DISASSEMBLY_TEXT_SIZE];
    for (uint32_t i = 0; i < region.size;) {
        // Without a listing only the classification is wanted: no text is made.
        uint32_t n = disassemble(model, region.start_pc + i, region, file ? text : nullptr);
        // Stored under the instruction's first word; the entry of a second word is not written.
        if (file) lines[i] = text;
        region.records[i].length = uint8_t(n);
        i += n;
    }
    // Without a file the call has still classified the region and recorded the lengths.
    if (!file) return;
    FILE* out = file.get();

    for (uint32_t i = 0; i < region.size;) {
        const WordInfo& info = region.records[i];
        // Only the region's first word and jump targets show an address; the six spaces keep the
        // columns aligned with a four-digit one.
        if (i == 0 || (info.flags1 & WI_TARGET))
            std::fprintf(out, "[%04X]", region.start_pc + i);
        else
            std::fputs("      ", out);
        std::fprintf(out, "%c%c%c%c %s\n", (info.flags1 & WI_MINI_CALL) ? 'M' : ' ',
                     (info.flags2 & WI_TWO_WORD) ? 'L' : ' ', (info.flags2 & WI_EXCLUDED) ? 'X' : ' ',
                     (info.flags1 & WI_DELETED) ? 'D' : ' ',
                     lines[i].c_str());
        // The second word gets a line of its own, and the step of 2 keeps it from being printed as
        // an instruction.
        if (info.flags2 & WI_TWO_WORD) {
            std::fputs("                  <ext>\n", out);
            i += 2;
        } else {
            i += 1;
        }
    }
}

void writeVectorListing(InstructionModel& model, CodeRegion& vectors, CodeRegion& reference,
                        const char* file_name) {
    // Must precede writeListing, which classifies the vectors while the model points at reference.
    ReferenceScope scope(model, reference);
    writeListing(model, vectors, file_name);
}
