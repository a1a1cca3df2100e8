// Debug records of the object modules ("d" lines) and the text debug file.
#pragma once

struct DebugFile;

void debugRecord();
