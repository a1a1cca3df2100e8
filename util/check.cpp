// The stop behind BKW_CHECK: print the failed condition, file and line, then abort.
#include "util/check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void check_fail(const char* condition, const char* file, int line) {
    // Name the file by its base name, as it is known in the source tree, not by the
    // build's absolute path.
    const char* base = std::strrchr(file, '/');
    base = base ? base + 1 : file;
    std::fflush(stdout);
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", condition, base, line);
    std::fflush(stderr);
    std::abort();
}
