// Entry point of bkwlink.
#include "linker/lkmain.h"

int main(int argc, char** argv) { return linkMain(argc, argv); }
