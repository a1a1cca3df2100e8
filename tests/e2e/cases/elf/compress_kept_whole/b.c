/*
 * Two more copies of BODY, differing only in their constants.
 */
#include "body.h"
void sect_a(void) { BODY(4) }
void sect_b(void) { BODY(5) }
