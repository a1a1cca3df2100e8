// The link run: the entry point and the reset for in-process drivers. The option values
// live in the link settings (lksettings.h); each other concern keeps its own record.
#pragma once

// Runs the whole link for an argument vector; returns the exit status.
int linkMain(int argc, char** argv);
// Back to the state of a process that has not linked yet (for in-process drivers and tests).
void resetLinkState();
