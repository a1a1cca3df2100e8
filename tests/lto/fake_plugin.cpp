// A linker plugin for the resolution test (resolution.py): it claims the objects whose name
// ends in "_ir.o", with the symbols listed in the file of the same name ending in ".syms"
// ("def NAME", "weakdef", "undef", "weakundef", "common NAME SIZE", "comdat NAME KEY"), and
// after all symbols are read writes each claimed file's resolutions to the file given as
// -plugin-opt=dump=<file> and adds the object given as -plugin-opt=add=<file>.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "linker/elf/plugin_api.h"

namespace {

// names and keys own the text that the entries of symbols point to, so neither vector may change
// once claimFile has set those pointers.
struct Claimed {
    std::string name;
    void* handle;
    std::vector<std::string> names, keys;
    std::vector<ld_plugin_symbol> symbols;
};

// The hooks receive no context argument, so what onload collects is kept here for them.
struct Hooks {
    ld_plugin_add_symbols add_symbols = nullptr;
    ld_plugin_get_symbols get_symbols = nullptr;
    ld_plugin_add_input_file add_input_file = nullptr;
    std::string dump, add;
    std::vector<Claimed*> claimed;
} hooks;

// Indexed by the resolution number, so the order must follow the plugin API's values 0 to 9.
const char* const resolution_names[] = {"UNKNOWN", "UNDEF", "PREVAILING_DEF", "PREVAILING_DEF_IRONLY",
                                        "PREEMPTED_REG", "PREEMPTED_IR", "RESOLVED_IR", "RESOLVED_EXEC",
                                        "RESOLVED_DYN", "PREVAILING_DEF_IRONLY_EXP"};

// Files with other names are left to the linker: status OK, claimed 0. Claimed becomes 1 only
// after the linker has accepted the symbols.
ld_plugin_status claimFile(const ld_plugin_input_file* file, int* claimed) {
    const std::string name = file->name;
    *claimed = 0;
    // The length test comes first, as size() - 5 would wrap around for shorter names.
    if (name.size() < 5 || name.compare(name.size() - 5, 5, "_ir.o") != 0) return LDPS_OK;
    // Dropping two characters removes ".o": "x_ir.o" is described by "x_ir.syms".
    std::ifstream listing(name.substr(0, name.size() - 2) + ".syms");
    if (!listing) return LDPS_ERR;
    auto* c = new Claimed{name, file->handle, {}, {}, {}};
    std::string line;
    while (std::getline(listing, line)) {
        std::istringstream words(line);
        std::string kind, symbol, extra;
        // Words absent from the line stay empty. "common buf 4" gives a symbol buf of size 4; a
        // line without a symbol name is skipped.
        words >> kind >> symbol >> extra;
        if (symbol.empty()) continue;
        ld_plugin_symbol s{};
        // Kinds not named here, "def" and "comdat" among them, become LDPK_DEF; a comdat differs
        // by its key.
        s.def = kind == "weakdef" ? LDPK_WEAKDEF : kind == "undef" ? LDPK_UNDEF : kind == "weakundef" ? LDPK_WEAKUNDEF
              : kind == "common" ? LDPK_COMMON : LDPK_DEF;
        if (kind == "common") s.size = std::stoul(extra);
        c->names.push_back(symbol);
        c->keys.push_back(kind == "comdat" ? extra : "");
        c->symbols.push_back(s);
    }
    // The pointers are set in a second pass because a growing vector moves its strings, which
    // would leave earlier c_str() results dangling.
    for (size_t k = 0; k < c->symbols.size(); ++k) {
        c->symbols[k].name = const_cast<char*>(c->names[k].c_str());
        if (!c->keys[k].empty()) c->symbols[k].comdat_key = const_cast<char*>(c->keys[k].c_str());
    }
    if (hooks.add_symbols(file->handle, int(c->symbols.size()), c->symbols.data()) != LDPS_OK) return LDPS_ERR;
    hooks.claimed.push_back(c);
    *claimed = 1;
    return LDPS_OK;
}

// get_symbols fills in the resolution of the same array that was registered. Symbol foo of
// "dir/x_ir.o" with resolution 2 is written as "x_ir.o foo PREVAILING_DEF".
ld_plugin_status allSymbolsRead() {
    FILE* out = std::fopen(hooks.dump.c_str(), "w");
    if (!out) return LDPS_ERR;
    for (Claimed* c : hooks.claimed) {
        if (hooks.get_symbols(c->handle, int(c->symbols.size()), c->symbols.data()) != LDPS_OK) return LDPS_ERR;
        const std::string& file = c->name;
        for (const ld_plugin_symbol& s : c->symbols)
            std::fprintf(out, "%s %s %s\n", file.substr(file.find_last_of('/') + 1).c_str(), s.name,
                         s.resolution >= 0 && s.resolution <= 9 ? resolution_names[s.resolution] : "?");
    }
    std::fclose(out);
    // The extra object is handed over only after all resolutions are written and the dump is
    // closed.
    if (!hooks.add.empty() && hooks.add_input_file(hooks.add.c_str()) != LDPS_OK) return LDPS_ERR;
    return LDPS_OK;
}

// Frees the strings the symbols point to, so no symbol array may be used afterwards. Clearing the
// list makes a repeated call harmless.
ld_plugin_status cleanup() {
    for (Claimed* c : hooks.claimed) delete c;
    hooks.claimed.clear();
    return LDPS_OK;
}

}  // namespace

// The linker passes a tagged list ending in LDPT_NULL. Its entries are only collected in the loop,
// so their order doesn't matter, and hooks are registered once the required ones are known to be
// present.
extern "C" ld_plugin_status onload(ld_plugin_tv* tv) {
    ld_plugin_register_claim_file register_claim = nullptr;
    ld_plugin_register_all_symbols_read register_read = nullptr;
    ld_plugin_register_cleanup register_cleanup = nullptr;
    ld_plugin_get_symbols v1 = nullptr, v2 = nullptr;
    for (; tv->tv_tag != LDPT_NULL; ++tv) {
        switch (tv->tv_tag) {
        case LDPT_REGISTER_CLAIM_FILE_HOOK: register_claim = tv->tv_u.tv_register_claim_file; break;
        case LDPT_REGISTER_ALL_SYMBOLS_READ_HOOK: register_read = tv->tv_u.tv_register_all_symbols_read; break;
        case LDPT_REGISTER_CLEANUP_HOOK: register_cleanup = tv->tv_u.tv_register_cleanup; break;
        case LDPT_ADD_SYMBOLS: hooks.add_symbols = tv->tv_u.tv_add_symbols; break;
        case LDPT_GET_SYMBOLS: v1 = tv->tv_u.tv_get_symbols; break;
        case LDPT_GET_SYMBOLS_V2: v2 = tv->tv_u.tv_get_symbols; break;
        case LDPT_ADD_INPUT_FILE: hooks.add_input_file = tv->tv_u.tv_add_input_file; break;
        case LDPT_OPTION:
            // The pointer skips the prefix: "dump=out.txt" stores "out.txt". If an option is
            // repeated, the last one counts.
            if (std::strncmp(tv->tv_u.tv_string, "dump=", 5) == 0) hooks.dump = tv->tv_u.tv_string + 5;
            if (std::strncmp(tv->tv_u.tv_string, "add=", 4) == 0) hooks.add = tv->tv_u.tv_string + 4;
            break;
        default: break;
        }
    }
    // The newer query is preferred wherever its tag stands in the list; the first version serves
    // linkers that offer nothing else.
    hooks.get_symbols = v2 ? v2 : v1;
    if (!register_claim || !register_read || !hooks.add_symbols || !hooks.get_symbols) return LDPS_ERR;
    register_claim(claimFile);
    register_read(allSymbolsRead);
    // Cleanup is the one registration that may be missing without failing the load.
    if (register_cleanup) register_cleanup(cleanup);
    return LDPS_OK;
}
