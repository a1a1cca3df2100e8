/*
 * Three copies of BODY, constants 1 to 3, and g's definition.
 */
#include "body.h"
volatile unsigned char g[8];
void twin_a(void) { BODY(1) }
void twin_b(void) { BODY(2) }
void keep_me(void) { BODY(3) }
