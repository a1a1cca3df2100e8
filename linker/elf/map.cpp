// The map of the ELF link (see map.h).
#include "linker/elf/map.h"

#include <algorithm>

#include "linker/elf/symbols.h"

namespace elf {

namespace {
// Appends "0x" and eight hex digits.
void appendHex(std::string& out, uint32_t value) {
    // The shift runs 28, 24, down to 0, so the top nibble comes first and leading zeros stay:
    // 0x1a4 gives 0x000001a4. The array has no terminator, so the append must pass the length 10.
    static const char digits[] = "0123456789abcdef";
    char text[10] = {'0', 'x'};
    for (int i = 0; i < 8; ++i) text[2 + i] = digits[(value >> (28 - 4 * i)) & 0xF];
    out.append(text, 10);
}
// Pads but never cuts: a text of width characters or more goes out whole and shifts the rest of
// its line. Callers add the separating space themselves, so even an overlong name stays apart from
// the next column.
void appendPadded(std::string& out, const std::string& text, size_t width) {
    out += text;
    if (text.size() < width) out.append(width - text.size(), ' ');
}
}  // namespace

// Only reads the link, so addresses, load addresses and section sizes must be final before the
// call.
void writeMap(const LinkContext& link) {
    auto& target = link.target;
    // Formatted by hand into one buffer: a printf per line dominated large links.
    std::string text = "bkwlink ELF link for ";
    text += target.device ? target.device->name : "(no device)";
    text += " (" + target.arch + ")\n\nOutput sections: name, address, size, load address; input sections\n";
    for (const int os : link.layout.order) {
        const OutputSection& out = link.layout.outs[size_t(os)];
        // A section of size 0 that still has inputs is listed, so its inputs remain traceable.
        if (out.size == 0 && out.inputs.empty()) continue;
        appendPadded(text, out.name, 18);
        text += ' ';
        appendHex(text, out.vma);
        text += ' ';
        appendHex(text, out.size);
        text += " load ";
        appendHex(text, out.lma);
        text += '\n';
        for (auto [o, i] : out.inputs) {
            const InputObject& obj = link.inputs.objects[size_t(o)];
            text += "  ";
            // A negative section index stands for the object's common symbols, shown as one block;
            // it must never reach the section arrays below.
            if (i < 0) {
                appendPadded(text, "COMMON", 24);
                text += ' ';
                appendHex(text, out.vma + obj.common_offset);
                text += ' ';
                appendHex(text, obj.common_size);
            } else {
                const InputSection& in = obj.sections[size_t(i)];
                appendPadded(text, obj.elf.sections[size_t(i)].name, 24);
                text += ' ';
                appendHex(text, out.vma + in.offset);
                text += ' ';
                // The size comes from the link's own record and not from the ELF header, so a
                // merged section shows what is left of it, possibly 0.
                appendHex(text, in.size);
            }
            text += ' ';
            text += obj.elf.name;
            text += '\n';
        }
    }
    text += "\nSymbols\n";
    std::vector<const Global*> list;
    for (const Global& g : link.symbols.globals)
        if (g.state == DEFINED || liveCommon(link, g) || g.state == SCRIPT) list.push_back(&g);
    // Symbols often share an address and std::sort is not stable, so the name breaks ties and
    // keeps the order repeatable.
    std::sort(list.begin(), list.end(), [](const Global* a, const Global* b) {
        return a->address != b->address ? a->address < b->address : a->name < b->name;
    });
    for (const Global* g : list) {
        appendHex(text, g->address);
        text += ' ';
        text += g->name;
        text += '\n';
    }
    FileHandle map(openOutput(link.options.output_base, "map", "w"));
    std::fwrite(text.data(), 1, text.size(), map.get());  // a short write leaves the stream's error set
    closeOutput(map, link.options.output_base + ".map");
}

}  // namespace elf
