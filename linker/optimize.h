// The Code Compressor's results as the rest of the link sees them: whether compressed
// code was written back, and where the procedures it created begin.
#pragma once
#include <cstdint>

bool compression_applied();
uint32_t created_procedures_address();  // word address
