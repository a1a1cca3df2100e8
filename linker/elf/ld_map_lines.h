// The lines of GNU ld's map that the built-in layout's map and a linker script's share: an
// input section, a fill, a symbol, an assignment, in ld's columns.
#pragma once
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

namespace elf::ldmap {

inline constexpr size_t NAME_COLUMN = 16;  // ld's SECTION_NAME_MAP_LENGTH

inline std::string hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016" PRIx64, value);
    return text;
}
// ld's %W: "0x<hex>" right-aligned in ten columns.
inline std::string sizeField(uint32_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%10s", ("0x" + [&] {
                                                  char digits[12];
                                                  std::snprintf(digits, sizeof digits, "%x", value);
                                                  return std::string(digits);
                                              }()).c_str());
    return text;
}
// A section's name, on a line of its own when it reaches the address column.
inline void nameColumn(std::string& out, const std::string& name) {
    out += name;
    size_t len = name.size();
    if (len >= NAME_COLUMN - 1) {
        out += '\n';
        len = 0;
    }
    out.append(NAME_COLUMN - len, ' ');
}
// An output section's head: its name, address, size and a load address that differs; its
// name alone for one ld shows no place of.
inline void outputSectionLine(std::string& out, const std::string& name, bool placed, uint32_t vma, uint32_t size,
                              uint32_t lma) {
    if (!placed) {
        out += name + "\n";
        return;
    }
    nameColumn(out, name);
    out += hex(vma) + " " + sizeField(size);
    if (vma != lma) out += " load address " + hex(lma);
    out += "\n";
}
inline void sectionLine(std::string& out, const std::string& name, uint32_t address, uint32_t size, const std::string& file) {
    nameColumn(out, " " + name);
    out += hex(address) + " " + sizeField(size) + " " + file + "\n";
}
// pattern: the fill bytes in hex as a script's fill gives them (none for the default).
inline void fillLine(std::string& out, uint32_t address, uint32_t size, const std::string& pattern = "") {
    nameColumn(out, " *fill*");
    out += hex(address) + " " + sizeField(size) + " " + pattern + "\n";
}
inline void symbolLine(std::string& out, uint32_t value, const std::string& name) {
    out.append(NAME_COLUMN, ' ');
    out += hex(value);
    out.append(16, ' ');
    out += name + "\n";
}
// An assignment of the script: its value ("[0x...]" for a symbol an input defines, ld's
// "[!provide]" for a PROVIDE not taken) and its text.
inline void assignmentLine(std::string& out, const std::string& value, const std::string& text) {
    out.append(NAME_COLUMN, ' ');
    out += value;
    if (value.size() < 18) out.append(18 - value.size(), ' ');
    out.append(16, ' ');
    out += text + "\n";
}

}  // namespace elf::ldmap
