// Placement of the areas: area records of pass 0 and the placement between the passes ("link
// areas"); the records themselves are in area_list.h.
#pragma once
#include <cstdint>
#include <string>

#include "linker/text/area_list.h"

void addInterval(Area* area, uint32_t lo, uint32_t hi);
uint32_t placeBlock(AddressRange* list, uint32_t size, const std::string& area_name);
void areaRecord();
void linkAreas();
