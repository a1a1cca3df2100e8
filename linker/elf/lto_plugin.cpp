// Hosting GCC's LTO plugin (see lto_plugin.h): the transfer vector ld gives it, the hooks it
// calls back, and the resolutions ld answers get_symbols with.
//
// Resolution rules, as ld's: a symbol of claimed code that is undefined in the link is
// LDPR_UNDEF. One the claimed file itself defines and that prevails there is
// PREVAILING_DEF_IRONLY, or PREVAILING_DEF once an object the plugin did not claim refers to
// it (a reference or a common), or PREVAILING_DEF_IRONLY_EXP (get_symbols v2 and v3; v1:
// PREVAILING_DEF) when the entry symbol (-e) or -u names it. A definition that lost is
// PREEMPTED_IR to another claimed file's, else PREEMPTED_REG; a reference (or a common that
// lost) is RESOLVED_IR to claimed code, else RESOLVED_EXEC. An unclaimed object's definition
// takes the place of claimed code's that came before it (the plugin's objects define it
// again), with no multiple-definition error; claimed code's after a strong one is an error.
#include "linker/elf/lto_plugin.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "linker/elf/devices.h"
#include "linker/elf/plugin_api.h"
#include "linker/elf/resolve.h"
#include "linker/elf/stubs.h"

namespace elf {

struct IrSymbol {
    std::string name;
    int def = LDPK_UNDEF;
    uint64_t size = 0;
    std::string comdat_key;
};

// A file offered to the plugin; its address is the handle the plugin gets.
struct ClaimedFile {
    std::string path;  // as offered: an archive member is its archive's path with an offset
    std::string name;  // the object's name in messages
    std::string archive;
    std::shared_ptr<const Bytes> buffer;
    size_t offset = 0, size = 0;
    uint32_t e_flags = 0;
    std::vector<IrSymbol> symbols;
    int object = -1;  // once claimed and loaded
    int fd = -1;      // get_input_file's descriptor
};

struct LtoPlugin {
    std::string path;
    void* library = nullptr;
    ld_plugin_claim_file_handler claim_file = nullptr;
    ld_plugin_all_symbols_read_handler all_symbols_read = nullptr;
    ld_plugin_cleanup_handler cleanup = nullptr;
    bool claiming = true;  // until all symbols are read
    bool cleaned_up = false;
    std::string output_name;
    std::vector<std::string> options;
    std::deque<ClaimedFile> files;  // the claimed ones (and the one being offered)
    int first_claimed = -1;
    bool ld_mode = false;
    LinkContext* link = nullptr;  // during a call into the plugin (its hooks may use the link then only)
    std::vector<ElfLinkInput>* added = nullptr;  // during all_symbols_read
};

namespace {

// The plugin's callbacks carry no context of their own: they reach the one hosted plugin here.
LtoPlugin* hosted = nullptr;

// ld's messages are "<ld>: text"; bkwlink's own are its error lines.
void pluginError(const LtoPlugin& plugin, const std::string& text) {
    if (!plugin.ld_mode) {
        reportError("%s", text.c_str());
        return;
    }
    std::fprintf(stderr, "%s: %s\n", diag.program_name.c_str(), text.c_str());
    ++diag.error_count;
}

void runCleanup(LtoPlugin& plugin) {
    if (plugin.cleanup && !plugin.cleaned_up) {
        plugin.cleaned_up = true;
        if (plugin.cleanup() != LDPS_OK && plugin.ld_mode)
            std::fprintf(stderr, "%s: %s: error in plugin cleanup (ignored)\n", diag.program_name.c_str(),
                         plugin.path.c_str());
    }
    for (ClaimedFile& file : plugin.files)
        if (file.fd >= 0) {
            close(file.fd);
            file.fd = -1;
        }
    // The library stays loaded until the process ends (which follows): what it allocated
    // stays attributed to it, which the leak check below relies on.
    plugin.library = nullptr;
    if (hosted == &plugin) hosted = nullptr;
}

// ---- the hooks the plugin calls ----

ld_plugin_status registerClaimFile(ld_plugin_claim_file_handler handler) {
    hosted->claim_file = handler;
    return LDPS_OK;
}
ld_plugin_status registerAllSymbolsRead(ld_plugin_all_symbols_read_handler handler) {
    hosted->all_symbols_read = handler;
    return LDPS_OK;
}
ld_plugin_status registerCleanup(ld_plugin_cleanup_handler handler) {
    hosted->cleanup = handler;
    return LDPS_OK;
}

ld_plugin_status message(int level, const char* format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (!hosted) {  // after the cleanup: nothing of the link is left to report to
        std::fprintf(stderr, "%s\n", text);
        return LDPS_OK;
    }
    // As ld: information and warnings on standard output, errors on standard error.
    if (level == LDPL_INFO) {
        std::printf("%s\n", text);
        return LDPS_OK;
    }
    if (level == LDPL_WARNING) {
        if (hosted->ld_mode) std::printf("%s: warning: %s\n", diag.program_name.c_str(), text);
        else std::printf("warning: %s\n", text);
        return LDPS_OK;
    }
    pluginError(*hosted, std::string(hosted->ld_mode ? "error: " : "") + text);
    if (level == LDPL_FATAL) {
        // A stop cannot unwind through the plugin's frames: the run ends here, through the
        // same end as every other (the plugin's cleanup, temporaries, a failed link's output).
        std::exit(finishLink(1));
    }
    return LDPS_OK;
}

ld_plugin_status addSymbols(void* handle, int count, const ld_plugin_symbol* symbols) {
    auto* file = static_cast<ClaimedFile*>(handle);
    if (!file || count < 0) return LDPS_BAD_HANDLE;
    for (int n = 0; n < count; ++n) {
        const ld_plugin_symbol& s = symbols[n];
        IrSymbol& ir = file->symbols.emplace_back();
        ir.name = s.name ? s.name : "";
        if (s.version) ir.name += std::string("@") + s.version;
        ir.def = s.def;
        ir.size = s.size;
        if (s.comdat_key) ir.comdat_key = s.comdat_key;
        if (s.def < LDPK_DEF || s.def > LDPK_COMMON) return LDPS_ERR;
    }
    return LDPS_OK;
}

ld_plugin_status getInputFile(const void* handle, ld_plugin_input_file* input) {
    auto* file = static_cast<ClaimedFile*>(const_cast<void*>(handle));
    if (!file || !input) return LDPS_BAD_HANDLE;
    if (file->fd < 0) file->fd = open(file->path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file->fd < 0) return LDPS_ERR;
    input->name = file->path.c_str();
    input->fd = file->fd;
    input->offset = off_t(file->offset);
    input->filesize = off_t(file->size);
    input->handle = file;
    return LDPS_OK;
}

ld_plugin_status releaseInputFile(const void* handle) {
    auto* file = static_cast<ClaimedFile*>(const_cast<void*>(handle));
    if (!file) return LDPS_BAD_HANDLE;
    if (file->fd >= 0) close(file->fd);
    file->fd = -1;
    return LDPS_OK;
}

ld_plugin_status getView(const void* handle, const void** view) {
    auto* file = static_cast<const ClaimedFile*>(handle);
    if (!file || !view || !file->buffer) return LDPS_BAD_HANDLE;
    *view = file->buffer->data() + file->offset;
    return LDPS_OK;
}

// The answer for a symbol of kind `def` (ld_plugin_symbol_kind) of the claimed file.
int resolution(const LinkContext& link, const ClaimedFile& file, int global, int def, int exported) {
    if (global < 0) return LDPR_UNKNOWN;
    const Global& g = link.symbols.globals[size_t(global)];
    if (g.state == UNDEFINED || g.state == UNDEFINED_WEAK) return LDPR_UNDEF;
    enum { THIS_FILE, OTHER_IR, REGULAR } owner = REGULAR;
    if (g.state != SCRIPT && g.object >= 0) {
        if (g.object == file.object) owner = THIS_FILE;
        else if (link.inputs.objects[size_t(g.object)].ir) owner = OTHER_IR;
    }
    int res;
    if (def == LDPK_UNDEF || def == LDPK_WEAKUNDEF || def == LDPK_COMMON)
        res = owner == THIS_FILE ? LDPR_PREVAILING_DEF_IRONLY : owner == OTHER_IR ? LDPR_RESOLVED_IR : LDPR_RESOLVED_EXEC;
    else
        res = owner == THIS_FILE ? LDPR_PREVAILING_DEF_IRONLY : owner == OTHER_IR ? LDPR_PREEMPTED_IR : LDPR_PREEMPTED_REG;
    if (res == LDPR_PREVAILING_DEF_IRONLY) {
        // An executable: only the entry symbol and -u's are seen from outside the link.
        const auto& outside = link.symbols.command_line_undefined;
        if (g.non_ir_ref) res = LDPR_PREVAILING_DEF;
        else if (std::find(outside.begin(), outside.end(), g.name) != outside.end()) res = exported;
    }
    return res;
}

ld_plugin_status getSymbols(const void* handle, int count, ld_plugin_symbol* symbols, int exported) {
    auto* file = static_cast<const ClaimedFile*>(handle);
    if (!file || file->object < 0 || !hosted || !hosted->link) return LDPS_BAD_HANDLE;
    const LinkContext& link = *hosted->link;
    const InputObject& obj = link.inputs.objects[size_t(file->object)];
    for (int n = 0; n < count; ++n) {
        // The plugin asks in the order it added them; a name that differs is looked up.
        const size_t index = size_t(n) + 1;
        int global = -1;
        const std::string name = symbols[n].name ? symbols[n].name : "";
        if (size_t(n) < file->symbols.size() && file->symbols[size_t(n)].name == name && index < obj.globals.size())
            global = obj.globals[index];
        else if (auto it = link.symbols.index.find(name); it != link.symbols.index.end())
            global = it->second;
        symbols[n].resolution = resolution(link, *file, global, symbols[n].def, exported);
    }
    return LDPS_OK;
}
ld_plugin_status getSymbolsV1(const void* handle, int count, ld_plugin_symbol* symbols) {
    return getSymbols(handle, count, symbols, LDPR_PREVAILING_DEF);
}
ld_plugin_status getSymbolsV2(const void* handle, int count, ld_plugin_symbol* symbols) {
    return getSymbols(handle, count, symbols, LDPR_PREVAILING_DEF_IRONLY_EXP);
}

ld_plugin_status addInputFile(const char* path) {
    if (!hosted || !hosted->added || !path) return LDPS_ERR;
    hosted->added->push_back({ElfLinkInput::FILE_NAME, path});
    return LDPS_OK;
}
ld_plugin_status addInputLibrary(const char* name) {
    if (!hosted || !hosted->added || !name) return LDPS_ERR;
    hosted->added->push_back({ElfLinkInput::LIBRARY, name});
    return LDPS_OK;
}
ld_plugin_status setExtraLibraryPath(const char* path) {
    if (!hosted || !hosted->link || !path) return LDPS_ERR;
    hosted->link->target.search_dirs.push_back(path);
    return LDPS_OK;
}

// The claimed file's symbols as an object without sections: its definitions in a ".text" of
// no content, each COMDAT key's in a group of its own, so that a second copy is discarded as
// an object's group is.
Object irObject(const ClaimedFile& file) {
    Object object;
    object.name = file.name + " (symbol from plugin)";
    object.archive = file.archive;
    object.flags = file.e_flags;
    object.sections.resize(2);
    object.sections[1].name = ".text";
    std::unordered_map<std::string, uint16_t> comdat_sections;
    object.symbols.resize(1);
    for (const IrSymbol& ir : file.symbols) {
        Symbol& s = object.symbols.emplace_back();
        s.name = ir.name;
        const bool weak = ir.def == LDPK_WEAKDEF || ir.def == LDPK_WEAKUNDEF;
        s.info = uint8_t((weak ? STB_WEAK : STB_GLOBAL) << 4 | STT_NOTYPE);
        if (ir.def == LDPK_UNDEF || ir.def == LDPK_WEAKUNDEF) {
            s.shndx = SHN_UNDEF;
        } else if (ir.def == LDPK_COMMON) {
            s.shndx = SHN_COMMON;
            s.value = 1;
            s.size = uint32_t(ir.size);
        } else if (!ir.comdat_key.empty()) {
            auto [it, fresh] = comdat_sections.try_emplace(ir.comdat_key, uint16_t(object.sections.size()));
            if (fresh) {
                Section& section = object.sections.emplace_back();
                section.name = ".gnu.linkonce.t." + ir.comdat_key;
                section.group = int32_t(object.groups.size());
                Group& group = object.groups.emplace_back();
                group.signature = ir.comdat_key;
                group.comdat = true;
                group.members.push_back(it->second);
            }
            s.shndx = it->second;
        } else {
            s.shndx = 1;
        }
    }
    return object;
}

}  // namespace

std::string defaultLtoPluginPath(const LinkContext&) { return gccDirectory() + "/liblto_plugin.so"; }

bool ltoClaiming(const LinkContext& link) { return link.lto && link.lto->claiming && link.lto->claim_file; }

int firstClaimedObject(const LinkContext& link) { return link.lto ? link.lto->first_claimed : -1; }

namespace {

// What collect2 passes to the plugin when avr-gcc links: lto-wrapper beside it, the
// resolution file, and the default libraries to link after the compiled objects; and the
// environment lto-wrapper reads, unless avr-gcc set it already.
void ownCommandLineOptions(LinkContext& link, LtoPlugin& plugin) {
    const std::string dir = plugin.path.substr(0, plugin.path.find_last_of('/') + 1);
    plugin.options.push_back(dir + "lto-wrapper");
    plugin.options.push_back("-fresolution=" + makeTemporaryName());
    if (link.target.device && !link.options.no_default_libs)
        for (const std::string& library : std::vector<std::string>{"gcc", "m", "c", link.target.device->name})
            plugin.options.push_back("-pass-through=-l" + library);
    // avr-gcc -mmcu=<device> -flto's link: no options of its own, the objects' apply.
    setenv("COLLECT_GCC", "avr-gcc", 0);
    std::string gcc_options = "'-flto' '-o' '" + plugin.output_name + "'";
    if (link.target.device)
        gcc_options += " '-specs=device-specs/specs-" + std::string(link.target.device->name) + "' '-mmcu=" +
                       link.target.device->arch + "'";
    setenv("COLLECT_GCC_OPTIONS", gcc_options.c_str(), 0);
}

// Loads the plugin at `path` and calls its onload; errors end the link.
void loadLtoPlugin(LinkContext& link, const std::string& path) {
    const ElfLinkRequest& options = link.options;
    auto plugin = std::make_shared<LtoPlugin>();
    plugin->path = path;
    plugin->ld_mode = options.ld_mode;
    plugin->link = &link;
    plugin->output_name = options.ld_mode ? options.elf_path : options.output_base + ".elf";
    if (options.ld_mode) plugin->options = options.plugin_options;
    else ownCommandLineOptions(link, *plugin);
    link.lto = plugin;
    hosted = plugin.get();
    diag.finish_hooks.push_back([plugin] { runCleanup(*plugin); });
    plugin->library = dlopen(path.c_str(), RTLD_NOW);
    ld_plugin_onload onload = nullptr;
    if (plugin->library) {
        onload = reinterpret_cast<ld_plugin_onload>(dlsym(plugin->library, "onload"));
        if (!onload) onload = reinterpret_cast<ld_plugin_onload>(dlsym(plugin->library, "_onload"));
    }
    if (!onload) {
        const char* why = dlerror();
        pluginError(*plugin, path + ": error loading plugin: " + (why ? why : "no onload function"));
        exitLink(1);
    }
    // ld's transfer vector, and get_view and get_symbols v3 besides.
    std::vector<ld_plugin_tv> tv;
    auto add = [&](ld_plugin_tag tag, auto set) {
        ld_plugin_tv& entry = tv.emplace_back();
        entry.tv_tag = tag;
        set(entry.tv_u);
    };
    using U = decltype(ld_plugin_tv::tv_u)&;
    add(LDPT_MESSAGE, [](U u) { u.tv_message = message; });
    add(LDPT_API_VERSION, [](U u) { u.tv_val = LD_PLUGIN_API_VERSION; });
    add(LDPT_GNU_LD_VERSION, [](U u) { u.tv_val = 226; });
    add(LDPT_LINKER_OUTPUT, [](U u) { u.tv_val = LDPO_EXEC; });
    add(LDPT_OUTPUT_NAME, [&](U u) { u.tv_string = plugin->output_name.c_str(); });
    add(LDPT_REGISTER_CLAIM_FILE_HOOK, [](U u) { u.tv_register_claim_file = registerClaimFile; });
    add(LDPT_REGISTER_ALL_SYMBOLS_READ_HOOK, [](U u) { u.tv_register_all_symbols_read = registerAllSymbolsRead; });
    add(LDPT_REGISTER_CLEANUP_HOOK, [](U u) { u.tv_register_cleanup = registerCleanup; });
    add(LDPT_ADD_SYMBOLS, [](U u) { u.tv_add_symbols = addSymbols; });
    add(LDPT_GET_INPUT_FILE, [](U u) { u.tv_get_input_file = getInputFile; });
    add(LDPT_GET_VIEW, [](U u) { u.tv_get_view = getView; });
    add(LDPT_RELEASE_INPUT_FILE, [](U u) { u.tv_release_input_file = releaseInputFile; });
    add(LDPT_GET_SYMBOLS, [](U u) { u.tv_get_symbols = getSymbolsV1; });
    add(LDPT_GET_SYMBOLS_V2, [](U u) { u.tv_get_symbols = getSymbolsV2; });
    add(LDPT_GET_SYMBOLS_V3, [](U u) { u.tv_get_symbols = getSymbolsV2; });
    add(LDPT_ADD_INPUT_FILE, [](U u) { u.tv_add_input_file = addInputFile; });
    add(LDPT_ADD_INPUT_LIBRARY, [](U u) { u.tv_add_input_library = addInputLibrary; });
    add(LDPT_SET_EXTRA_LIBRARY_PATH, [](U u) { u.tv_set_extra_library_path = setExtraLibraryPath; });
    for (const std::string& option : plugin->options) add(LDPT_OPTION, [&](U u) { u.tv_string = option.c_str(); });
    add(LDPT_NULL, [](U u) { u.tv_val = 0; });
    const ld_plugin_status status = onload(tv.data());
    plugin->link = nullptr;
    if (status != LDPS_OK) {
        pluginError(*plugin, path + ": plugin error: " + std::to_string(int(status)));
        exitLink(1);
    }
}

// Whether an object needs the plugin loaded: one with LTO code, in ld mode when collect2 named
// a plugin, in the own command line when --plugin= names one, else a slim one (avr-gcc's
// plugin), so that objects with code of their own still link as avr-gcc -fno-lto links them.
std::string pluginFor(const LinkContext& link, const Object& object) {
    if (!hasLtoCode(object)) return {};
    if (!link.options.plugin_path.empty()) return link.options.plugin_path;
    if (link.options.ld_mode) return {};
    for (uint32_t i = object.first_global; i < object.symbols.size(); ++i)
        if (object.symbols[i].name == "__gnu_lto_slim") return defaultLtoPluginPath(link);
    return {};
}

// GCC's plugin claims only objects with its symbol table: loading it for the first of them
// (and not for a link of none) is as good as loading it first. Another is loaded first.
bool gccPlugin(const std::string& path) {
    const std::string base = path.substr(path.find_last_of('/') + 1);
    return base.compare(0, 13, "liblto_plugin") == 0;
}

}  // namespace

void startLtoPlugin(LinkContext& link) {
    if (!link.lto && !link.options.plugin_path.empty() && !gccPlugin(link.options.plugin_path))
        loadLtoPlugin(link, link.options.plugin_path);
}

bool offerToLtoPlugin(LinkContext& link, const std::string& path, const std::string& name, const Object& real,
                      bool numbered, size_t offset, size_t size) {
    if (!link.lto) {
        // Loaded when the first object needs it: ld offers it the objects before too, and it
        // claims none of them.
        const std::string plugin_path = pluginFor(link, real);
        if (plugin_path.empty()) return false;
        loadLtoPlugin(link, plugin_path);
    }
    if (!ltoClaiming(link)) return false;
    LtoPlugin& plugin = *link.lto;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;  // ld offers only what it can open again
    ClaimedFile& file = plugin.files.emplace_back();
    file.path = path;
    file.name = name.empty() ? path : name;
    if (!name.empty()) file.archive = path;
    file.buffer = real.buffer;
    file.offset = offset;
    file.size = size;
    file.e_flags = real.flags;
    ld_plugin_input_file input{file.path.c_str(), fd, off_t(offset), off_t(size), &file};
    int claimed = 0;
    plugin.link = &link;
    const ld_plugin_status status = plugin.claim_file(&input, &claimed);
    plugin.link = nullptr;
    close(fd);  // the descriptor is the linker's, not the plugin's
    if (status != LDPS_OK) {
        pluginError(plugin, plugin.path + ": plugin reported error claiming file");
        exitLink(1);
    }
    if (!claimed) {
        plugin.files.pop_back();
        return false;
    }
    file.object = int(link.inputs.objects.size());
    if (plugin.first_claimed < 0) plugin.first_claimed = file.object;
    // bfd numbered the real object's sections when it opened it, before the plugin's input.
    if (link.stubs.enabled && !numbered) {
        std::vector<uint32_t> ids;
        link.stubs.next_section_id = assignSectionIds(real, link.stubs.next_section_id, ids);
    }
    loadObject(link, irObject(file), nullptr, true);
    return true;
}

bool ltoAllSymbolsRead(LinkContext& link, std::vector<ElfLinkInput>& added) {
    LtoPlugin& plugin = *link.lto;
    plugin.claiming = false;
    if (!plugin.all_symbols_read) return true;
    plugin.link = &link;
    plugin.added = &added;
    const ld_plugin_status status = plugin.all_symbols_read();
    plugin.added = nullptr;
    plugin.link = nullptr;
    link.stubs.offering = false;
    if (status != LDPS_OK) {
        pluginError(plugin, plugin.path + ": plugin reported error after all symbols read");
        return false;
    }
    return diag.error_count == 0;
}

}  // namespace elf

// The plugin frees little of what it allocates; that is its business, not a leak of bkwlink's
// (LeakSanitizer reads this in the sanitizer build; elsewhere nothing calls it).
extern "C" const char* __lsan_default_suppressions() { return "leak:liblto_plugin.so\n"; }
