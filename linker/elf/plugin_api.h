// The linker plugin interface (GCC's LTO plugin, liblto_plugin.so) as documented for linkers
// that host it: the transfer vector's tags, the symbol and input-file records and the hook
// types. Declared here, not taken from a system header, so that the build needs no package
// beyond the compiler; the layout is the interface's, which is fixed (API version 1).
#pragma once
#include <cstdint>
#include <sys/types.h>

extern "C" {

// Plain C types through which a linker and its plugin call each other. The linker calls the
// plugin's onload with an array of ld_plugin_tv entries; the plugin keeps the functions it finds
// there and registers its own handlers through them. The claim handler then sees the input files,
// and the plugin declares a claimed file's symbols with the add-symbols call. Once all symbols are
// read, the plugin asks for their resolutions and adds the objects it compiled.
enum ld_plugin_status { LDPS_OK = 0, LDPS_NO_SYMS, LDPS_BAD_HANDLE, LDPS_ERR };
enum ld_plugin_api_version { LD_PLUGIN_API_VERSION = 1 };
enum ld_plugin_output_file_type { LDPO_REL = 0, LDPO_EXEC, LDPO_DYN, LDPO_PIE };

// For an archive member, fd is the archive's and offset is where the member's data begin, so reads
// start at offset, not at 0. The handle is the linker's own token, which the plugin only passes
// back.
struct ld_plugin_input_file {
    const char* name;
    int fd;
    off_t offset;
    off_t filesize;
    void* handle;
};

// Filled from both sides: the plugin sets the other fields before adding symbols, the linker
// writes resolution when asked for them. Field order and widths are binary interface.
struct ld_plugin_symbol {
    char* name;
    char* version;
    int def;         // ld_plugin_symbol_kind
    int visibility;  // ld_plugin_symbol_visibility
    uint64_t size;
    char* comdat_key;
    int resolution;  // ld_plugin_symbol_resolution
};

enum ld_plugin_symbol_kind { LDPK_DEF = 0, LDPK_WEAKDEF, LDPK_UNDEF, LDPK_WEAKUNDEF, LDPK_COMMON };
// Not ELF's STV_ numbering: protected is 1 here but 3 in ELF, hidden 3 here but 2, so values need
// mapping, not a cast.
enum ld_plugin_symbol_visibility { LDPV_DEFAULT = 0, LDPV_PROTECTED, LDPV_INTERNAL, LDPV_HIDDEN };
// PREVAILING_DEF must survive compilation because code outside the IR refers to it; with IRONLY
// the plugin may inline it away or make it local.
enum ld_plugin_symbol_resolution {
    LDPR_UNKNOWN = 0,
    LDPR_UNDEF,
    LDPR_PREVAILING_DEF,
    LDPR_PREVAILING_DEF_IRONLY,
    LDPR_PREEMPTED_REG,
    LDPR_PREEMPTED_IR,
    LDPR_RESOLVED_IR,
    LDPR_RESOLVED_EXEC,
    LDPR_RESOLVED_DYN,
    LDPR_PREVAILING_DEF_IRONLY_EXP
};
enum ld_plugin_level { LDPL_INFO = 0, LDPL_WARNING, LDPL_ERROR, LDPL_FATAL };

enum ld_plugin_tag {
    LDPT_NULL = 0,
    LDPT_API_VERSION = 1,
    LDPT_GOLD_VERSION = 2,
    LDPT_LINKER_OUTPUT = 3,
    LDPT_OPTION = 4,
    LDPT_REGISTER_CLAIM_FILE_HOOK = 5,
    LDPT_REGISTER_ALL_SYMBOLS_READ_HOOK = 6,
    LDPT_REGISTER_CLEANUP_HOOK = 7,
    LDPT_ADD_SYMBOLS = 8,
    LDPT_GET_SYMBOLS = 9,
    LDPT_ADD_INPUT_FILE = 10,
    LDPT_MESSAGE = 11,
    LDPT_GET_INPUT_FILE = 12,
    LDPT_RELEASE_INPUT_FILE = 13,
    LDPT_ADD_INPUT_LIBRARY = 14,
    LDPT_OUTPUT_NAME = 15,
    LDPT_SET_EXTRA_LIBRARY_PATH = 16,
    LDPT_GNU_LD_VERSION = 17,
    LDPT_GET_VIEW = 18,
    // The later versions keep the function's signature but widen its answers: from V2 on it may
    // give LDPR_PREVAILING_DEF_IRONLY_EXP.
    LDPT_GET_SYMBOLS_V2 = 25,
    LDPT_GET_SYMBOLS_V3 = 28,
};

using ld_plugin_claim_file_handler = ld_plugin_status (*)(const ld_plugin_input_file* file, int* claimed);
using ld_plugin_all_symbols_read_handler = ld_plugin_status (*)();
using ld_plugin_cleanup_handler = ld_plugin_status (*)();
using ld_plugin_register_claim_file = ld_plugin_status (*)(ld_plugin_claim_file_handler handler);
using ld_plugin_register_all_symbols_read = ld_plugin_status (*)(ld_plugin_all_symbols_read_handler handler);
using ld_plugin_register_cleanup = ld_plugin_status (*)(ld_plugin_cleanup_handler handler);
using ld_plugin_add_symbols = ld_plugin_status (*)(void* handle, int nsyms, const ld_plugin_symbol* syms);
using ld_plugin_get_input_file = ld_plugin_status (*)(const void* handle, ld_plugin_input_file* file);
using ld_plugin_get_view = ld_plugin_status (*)(const void* handle, const void** viewp);
using ld_plugin_release_input_file = ld_plugin_status (*)(const void* handle);
using ld_plugin_get_symbols = ld_plugin_status (*)(const void* handle, int nsyms, ld_plugin_symbol* syms);
using ld_plugin_add_input_file = ld_plugin_status (*)(const char* pathname);
using ld_plugin_add_input_library = ld_plugin_status (*)(const char* libname);
using ld_plugin_set_extra_library_path = ld_plugin_status (*)(const char* path);
using ld_plugin_message = ld_plugin_status (*)(int level, const char* format, ...);

// The tag alone tells which union member is valid. The array carries no count: an LDPT_NULL entry
// ends it.
struct ld_plugin_tv {
    ld_plugin_tag tv_tag;
    union {
        int tv_val;
        const char* tv_string;
        ld_plugin_register_claim_file tv_register_claim_file;
        ld_plugin_register_all_symbols_read tv_register_all_symbols_read;
        ld_plugin_register_cleanup tv_register_cleanup;
        ld_plugin_add_symbols tv_add_symbols;
        ld_plugin_get_symbols tv_get_symbols;
        ld_plugin_add_input_file tv_add_input_file;
        ld_plugin_message tv_message;
        ld_plugin_get_input_file tv_get_input_file;
        ld_plugin_get_view tv_get_view;
        ld_plugin_release_input_file tv_release_input_file;
        ld_plugin_add_input_library tv_add_input_library;
        ld_plugin_set_extra_library_path tv_set_extra_library_path;
    } tv_u;
};

using ld_plugin_onload = ld_plugin_status (*)(ld_plugin_tv* tv);

}  // extern "C"
