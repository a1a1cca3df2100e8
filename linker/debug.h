// Debug records of the object modules ("d" lines) and the text debug file.
#pragma once

struct DebugFile;

void debugRecord();
// Writes the ".dbg" file; its walk also feeds the COFF writer when COFF is on.
void writeDebugFile();
