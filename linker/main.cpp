// Entry point of bkwlink. The process ends with _exit once every stream is flushed: the
// destructors of the run's tables (symbols, modules, the inputs' bytes) would only give
// memory back to a process that is ending.
#include <unistd.h>

#include <cstdio>

#include "linker/lkmain.h"

int main(int argc, char** argv) {
    const int status = linkMain(argc, argv);
    std::fflush(nullptr);
    _exit(status);
}
