// The driver: the one entry of a link run for either front end. It gathers the arguments,
// decides the kind of link, scans the options into the request, runs the text or the ELF
// link and ends the run through the one exit path.
#pragma once

// Runs the whole link for an argument vector; returns the exit status.
int linkMain(int argc, char** argv);
