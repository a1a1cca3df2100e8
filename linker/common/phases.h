// Phase times of the link run for --time-phases: the driver names each phase as it begins;
// the times are always taken (a clock read per phase) and printed to standard error at
// the end of the run only when the option was given, so the next profile starts from
// numbers. The time before the first phase (process start, loading) is not counted.
#pragma once
#include <cstdio>

// Ends the phase under way (if any) and begins the named one; the name must live as long
// as the run (a string literal).
void beginPhase(const char* name);
// Ends the phase under way and, with print, writes one line per phase to out, its time in
// milliseconds and its share of the whole ("phase pass 0  1.234 ms  12.3%"), and the
// total; then forgets them.
void reportPhaseTimes(FILE* out, bool print);
