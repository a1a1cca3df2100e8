// Library archives: inputs classified by extension, archives indexed by their symbol lines,
// the needed modules copied into one temporary file that joins the input list last.
#pragma once

void classifyInputs();
void resetLibraries();
