// The delay idioms the compressor leaves alone, and the near misses it may still change
// (the simulator's cycle test runs the real compiler's output).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "linker/elf/kept_whole.h"

namespace {

using namespace elf;

TEST(KeptWholeTest, DelayIdiomsAreTheCompilersAndAvrLibcsLoops) {
    // A BRNE keeps its word offset in bits 3 to 9, counted from the word after it. 0xF7F1 holds -2
    // there, so it lands one word before itself. Adding 8 to the encoding shortens the way back by
    // one word, which is how BRNE_BACK_4 + 8 closes the three-word loop below.
    constexpr uint16_t BRNE_BACK_1 = 0xF7F1, BRNE_BACK_2 = 0xF7E9, BRNE_BACK_4 = 0xF7D9, BRNE_BACK_5 = 0xF7D1;
    struct Case {
        const char* name;
        // A loop body has to stand in front of its branch, so the branch's reach can be checked
        // against these words.
        std::vector<uint16_t> words;  // the instruction looked at is the last
        bool idiom;
    } cases[] = {
        {"nop", {0x0000}, true},
        {"rjmp .+0", {0xC000}, true},
        {"dec r24; brne .-4", {0x958A, BRNE_BACK_1}, true},
        {"sbiw r24,1; brne .-4", {0x9701, BRNE_BACK_1}, true},
        {"subi r18,1; sbci r24,0; sbci r25,0; brne", {0x5021, 0x4080, 0x4090, BRNE_BACK_4 + 8}, true},
        {"subi; sbci x3; brne", {0x5021, 0x4030, 0x4080, 0x4090, BRNE_BACK_4}, true},
        {"rjmp .+2 is a jump", {0xC001}, false},
        {"sbiw r24,2; brne", {0x9702, BRNE_BACK_1}, false},
        {"inc r24; brne", {0x9583, BRNE_BACK_1}, false},
        {"subi r18,2; sbci; brne", {0x5022, 0x4080, BRNE_BACK_2}, false},
        {"subi r18,1; sbci r24,1; brne", {0x5021, 0x4081, BRNE_BACK_2}, false},
        {"a loop with a load in it", {0x8180, 0x958A, BRNE_BACK_2}, false},
        {"five words back", {0x5021, 0x4030, 0x4080, 0x4090, 0x40A0, BRNE_BACK_5}, false},
        {"breq back", {0x958A, 0xF3F1}, false},
        {"brne forward", {0x958A, 0xF409}, false},
        {"brne back beyond the start", {BRNE_BACK_1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position passed is the last index. In the one-word case the branch would lead to
        // index -1, which has to give false and not a read before the array.
        EXPECT_EQ(delayIdiomAt(c.words.data(), c.words.size(), c.words.size() - 1), c.idiom);
    }
}

TEST(KeptWholeTest, ACompiledObjectNamesItsCompilerInItsComment) {
    // The explicit lengths keep the NUL bytes inside the strings. Both are named variables because
    // the lambda hands out a pointer into them, and they must outlive the objects made from them.
    const std::string gcc("\0GCC: (GNU) 5.4.0\0", 19), other("\0an assembler's note\0", 21);
    const auto object = [](const char* section, const std::string& text) {
        Object o;
        // Entry 0 stands for ELF's null section, so the named section is at index 1 as in a real
        // object.
        o.sections.resize(2);
        o.sections[1].name = section;
        o.sections[1].data = reinterpret_cast<const uint8_t*>(text.data());
        o.sections[1].size = uint32_t(text.size());
        return o;
    };
    EXPECT_TRUE(compiledObject(object(".comment", gcc)));
    EXPECT_FALSE(compiledObject(object(".comment", other)));
    EXPECT_FALSE(compiledObject(object(".note", gcc)));
    // An object with no sections at all must be answered too, with false.
    EXPECT_FALSE(compiledObject(Object{}));
}

// Members are paired with the archive they came from, and a lone object file has an empty archive
// name. The last three rows are near misses: an ordinary object, a project's own archive, and an
// archive with "crt" in its name.
TEST(KeptWholeTest, TheToolchainsRuntimeIsKnownByItsArchiveOrStartUpObject) {
    struct Case {
        const char* name;
        const char* archive;
        bool runtime;
    } cases[] = {
        {"/usr/lib/gcc/avr/5.4.0/avr5/libgcc.a(_udivmodhi4.o)", "/usr/lib/gcc/avr/5.4.0/avr5/libgcc.a", true},
        {"/usr/lib/avr/lib/avr5/libc.a(memcpy.o)", "/usr/lib/avr/lib/avr5/libc.a", true},
        {"libm.a(fp_split3.o)", "libm.a", true},
        {"/usr/lib/avr/lib/avr5/libprintf_flt.a(vfprintf_flt.o)", "/usr/lib/avr/lib/avr5/libprintf_flt.a", true},
        {"/usr/lib/avr/lib/avr5/libatmega328p.a(eerd_byte.o)", "/usr/lib/avr/lib/avr5/libatmega328p.a", true},
        {"/usr/lib/avr/lib/avr5/crtatmega328p.o", "", true},
        {"crt1.o", "", true},
        {"build/usb_driver.o", "", false},
        {"core.a(wiring_pulse.S.o)", "core.a", false},
        {"lib/libcrt.a(x.o)", "lib/libcrt.a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object o;
        // The row's name is both the trace label and the object name under test.
        o.name = c.name;
        o.archive = c.archive;
        EXPECT_EQ(toolchainRuntime(o), c.runtime);
    }
}

}  // namespace
