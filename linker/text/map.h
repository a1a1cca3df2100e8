// The map file: areas with their symbols, the linked files and modules, the definitions.
#pragma once

void writeMapFile(const char* extension);
