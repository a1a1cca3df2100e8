// The mini procedures' symbols (see mini_procedures.h).
#include "linker/elf/mini_procedures.h"

#include "linker/elf/object_reader.h"

namespace elf {

std::string miniProcedureName(size_t k) { return "<created procedure " + std::to_string(k + 1) + ">"; }

void appendMiniProcedureSymbols(const CodeMove& move, int text_section, std::vector<ElfImage::Symbol>& symbols) {
    if (move.procedures.empty() || text_section < 0) return;
    // Not taken for the last input's own: a debugger looks a local up in its file.
    ElfImage::Symbol file;
    file.type = STT_FILE;
    file.bind = STB_LOCAL;
    symbols.push_back(std::move(file));
    for (size_t k = 0; k < move.procedures.size(); ++k) {
        ElfImage::Symbol s;
        s.name = miniProcedureName(k);
        s.value = move.procedures[k].start;
        s.size = move.procedures[k].end - move.procedures[k].start;
        s.type = STT_FUNC;
        s.bind = STB_LOCAL;
        s.section = text_section;
        symbols.push_back(std::move(s));
    }
}

}  // namespace elf
