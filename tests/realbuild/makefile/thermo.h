/* Shared declarations of the thermometer's modules. */
#ifndef THERMO_H
#define THERMO_H
#include <stdint.h>
#include <stdio.h>

/* At most 255: filter.c counts to it in uint8_t, and the loop in filter_reset would never end at
   256. */
#define SAMPLES 8

void uart_init(uint16_t ubrr);
extern FILE uart_stream;

uint16_t sensor_read(uint8_t channel);
float sensor_celsius(uint16_t raw);

void filter_reset(void);
float filter_add(float value);
extern uint8_t filter_count;
#endif
