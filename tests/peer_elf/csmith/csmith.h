/* Run-time support for the csmith programs of the ELF peer test, in place of csmith's own
 * csmith.h: the same checksum (CRC-32 over the global variables) computed bit by bit, since
 * csmith's 1 KB table does not fit the RAM of an ATmega8. The safe-math helpers come from
 * libcsmith-dev's headers (-I/usr/include/csmith). With PEER_UART, stdout is the UART. */
#ifndef RANDOM_RUNTIME_H
#define RANDOM_RUNTIME_H

#include <string.h>
#include <float.h>
#include <math.h>

#define __STDC_LIMIT_MACROS
#include "random_inc.h"

static uint32_t crc32_context = 0xFFFFFFFFUL;

static void crc32_gentab(void) {}

static void crc32_byte(uint8_t b)
{
    uint32_t crc = crc32_context ^ b;
    for (int j = 0; j < 8; ++j) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320UL : crc >> 1;
    crc32_context = crc;
}

static void crc32_8bytes(uint64_t val)
{
    for (int k = 0; k < 64; k += 8) crc32_byte((val >> k) & 0xff);
}

static void transparent_crc(uint64_t val, char *vname, int flag)
{
    crc32_8bytes(val);
    if (flag) printf("...checksum after hashing %s : %lX\n", vname, crc32_context ^ 0xFFFFFFFFUL);
}

static void transparent_crc_bytes(char *ptr, int nbytes, char *vname, int flag)
{
    for (int i = 0; i < nbytes; i++) crc32_byte(ptr[i]);
    if (flag) printf("...checksum after hashing %s : %lX\n", vname, crc32_context ^ 0xFFFFFFFFUL);
}

#ifdef PEER_UART
/* Sweep programs print their checksum on the UART (programs/cprog/uart.c). */
#ifdef __cplusplus
extern "C"
#endif
void uart_init(void);
__attribute__((constructor)) static void peer_uart(void) { uart_init(); }
#endif

#endif
