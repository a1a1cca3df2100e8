// Programs that fit their flash only once compressed: with the Code Compressor asked for, such a
// program is laid out in as much flash as it needs and relocated with the flash addresses that do
// not fit yet set aside; after the compressor the final layout alone is checked against the device.
#pragma once
#include "linker/elf/context.h"

namespace elf {

// Starts a provisional layout when the compressor is asked for and the flash sections reach past
// the device's flash; true when it did (link.provisional).
bool beginProvisionalLayout(LinkContext& link);

// After the compressor: the regions checked on the final layout, then each relocation set aside
// applied at its final place, each error reported as a plain link reports it. False on any error.
bool finishProvisionalLayout(LinkContext& link);

}  // namespace elf
