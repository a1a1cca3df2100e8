// Debug records of the object modules. Records are read and passed over until the debug
// file writer exists.
#include "linker/debug.h"

void debugRecord() {}

void writeDebugFile() {}
