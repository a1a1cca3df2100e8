// The driver: arguments, the kind of link, the option scan, one of the two links, the end of
// the run. Every stop (exitLink, out of memory) comes back here and leaves through finishLink.
#include "linker/driver/driver.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "linker/common/diagnostics.h"
#include "linker/common/phases.h"
#include "linker/driver/arguments.h"
#include "linker/driver/ld_options.h"
#include "linker/driver/options.h"
#include "linker/text/inputs.h"

// The ELF link reads the compressor's diagnostic level from the common part, which the scan
// fills: a field of the same name in the ELF record would hide it and stay 0.
static_assert(std::is_same_v<decltype(&ElfLinkRequest::diag_level), int CommonLinkRequest::*>);
static_assert(std::is_same_v<decltype(&TextLinkRequest::diag_level), int CommonLinkRequest::*>);

namespace {

void prepareProcess(LinkRequest& request) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 128) {
        limit.rlim_cur = limit.rlim_max < 128 ? limit.rlim_max : 128;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    // The text link's library directory until -L names one.
    if (const char* dir = std::getenv("BKW_LIB")) request.text.library_dir = dir;
}

// The phase names are what --time-phases prints.
int runLink(int argc, char** argv, LinkRequest& request) {
    beginPhase("options");
    prepareProcess(request);
    if (ldModeRequested(argc, argv)) {
        // avr-gcc's linker: GNU ld's command line, nothing of the own one.
        beginPhase("read inputs");
        scanLdOptions(gatherLdArguments(argc, argv), request);
        return runElfLink(ElfLinkRequest{request.common, request.elf});
    }
    const std::vector<std::string> args = gatherArguments(argc, argv);
    // Every input into memory (the test for an ELF link reads them), the option scan and,
    // in the text link, the library selection.
    beginPhase("read inputs");
    request.kind = decideLinkKind(args);
    if (request.kind == LinkKind::ELF) dropPreread();  // the ELF link reads its inputs its own way
    scanLinkOptions(args, request);
    if (request.kind == LinkKind::ELF) return runElfLink(ElfLinkRequest{request.common, request.elf});
    return runTextLink(TextLinkRequest{request.common, request.text});
}

}  // namespace

int linkMain(int argc, char** argv) {
    if (argc > 0 && argv[0]) diag.program_name = argv[0];
    // Outside the try: a stop in the middle of the scan still prints the phases asked for.
    LinkRequest request;
    int status;
    try {
        status = runLink(argc, argv, request);
    } catch (const LinkExit& exit) {
        status = exit.status;
    } catch (const std::bad_alloc&) {
        // Containers run out of memory as xalloc does: the same stop, temporaries removed.
        reportOutOfMemory();
        status = 1;
    }
    beginPhase("finish");  // streams flushed and closed, temporaries removed
    status = finishLink(status);
    reportPhaseTimes(stderr, request.common.time_phases);
    return status;
}
