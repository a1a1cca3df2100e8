/*
 * A single copy of BODY in a file of its own.
 */
#include "body.h"
void file_c(void) { BODY(6) }
