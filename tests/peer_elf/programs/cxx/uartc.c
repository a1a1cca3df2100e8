#include "../cprog/uart.c"
