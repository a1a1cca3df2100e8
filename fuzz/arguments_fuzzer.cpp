// Response files and the environment variable. Input parts, separated by "\n%%\n": the
// value of BKWAVR_LINKER_OPTS, the command line (split at blanks), then the response files
// r1, r2, ... The working directory also holds a start-up module, a library and main.o, so
// whole links can succeed. Inputs naming paths outside the directory are skipped.
#include "fuzz/harness.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string_view> parts = fuzz::splitParts(data, size);
    if (parts.size() < 2 || parts.size() > 8) return 0;
    for (std::string_view part : parts)
        if (fuzz::leavesSandbox(part)) return 0;

    fuzz::Sandbox sandbox;
    fuzz::writeFile("crtAVR.o", fuzz::repositoryFile("examples/lib/crtAVR.o"));
    fuzz::writeFile("libcAVR.a", fuzz::repositoryFile("examples/lib/libcAVR.a"));
    fuzz::writeFile("main.o", fuzz::repositoryFile("examples/app/main.o"));
    fuzz::writeFile("calc.o", fuzz::repositoryFile("examples/app/calc.o"));
    for (size_t i = 2; i < parts.size(); ++i) fuzz::writeFile("r" + std::to_string(i - 1), parts[i]);

    std::string env(parts[0]);
    if (!env.empty() && env.back() == '\n') env.pop_back();
    if (env.empty()) unsetenv("BKWAVR_LINKER_OPTS");
    else setenv("BKWAVR_LINKER_OPTS", env.c_str(), 1);

    std::vector<std::string> args;
    std::string_view line = parts[1];
    while (!line.empty()) {
        size_t end = line.find_first_of(" \n");
        if (end != 0) args.emplace_back(line.substr(0, end));
        line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
    }
    if (args.size() > 64) return 0;
    fuzz::link(args);
    unsetenv("BKWAVR_LINKER_OPTS");
    return 0;
}
