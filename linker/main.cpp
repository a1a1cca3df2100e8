// Entry point of bkwlink. The process ends with _exit once every stream is flushed: the
// destructors of the run's tables (symbols, modules, the inputs' bytes) would only give
// memory back to a process that is ending. Under AddressSanitizer it returns as usual, so
// that the leak check at exit still runs.
#include <unistd.h>

#include <cstdio>

#include "linker/driver/driver.h"

#if defined(__SANITIZE_ADDRESS__)
#define BKW_NORMAL_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BKW_NORMAL_EXIT 1
#endif
#endif

int main(int argc, char** argv) {
    const int status = linkMain(argc, argv);
#ifdef BKW_NORMAL_EXIT
    return status;
#else
    std::fflush(nullptr);
    _exit(status);
#endif
}
