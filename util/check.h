// Precondition and invariant checks of the support containers (arena, hash table, range
// sets, suffix tree).
//
// A failed check is an assertion: it prints the condition as written in the source, the
// source file's name and the line on the standard error stream, then aborts the process.
// The checks stay on in every build type (they do not depend on NDEBUG).
//
// This is not the linker's `internalCheck` (linker/common/diagnostics.h), which prints the "!X" text
// with the support contact and ends the link run with status 1; the containers know
// nothing of the linker.
#pragma once

[[noreturn]] void check_fail(const char* condition, const char* file, int line);

// BKW_CHECK(cond): stop with "Assertion failed: <cond>, file <file>, line <line>" unless
// cond holds. The condition text is the stringified argument, so write it as the message
// should read.
#define BKW_CHECK(cond) ((cond) ? (void)0 : check_fail(#cond, __FILE__, __LINE__))
