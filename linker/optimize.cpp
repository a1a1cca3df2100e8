// The Code Compressor's queries; until the compressor is built nothing is ever compressed.
#include "linker/optimize.h"

bool compression_applied() { return false; }
uint32_t created_procedures_address() { return 0; }
