/* avrsim: runs a linked Intel HEX flash image on a simulated AVR (libsimavr) so that
 * tests can check what a program does. Standard output carries only the bytes the
 * program wrote to UART0 (or, with -p, to one I/O register, for devices without a UART);
 * the exit status says how the run ended (see usage()). With -t, each write to an I/O port
 * is logged on standard error with the cycle it happened at, for tests that count cycles. */

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <avr_eeprom.h>
#include <avr_ioport.h>
#include <avr_uart.h>
#include <sim_avr.h>
#include <sim_io.h>
#include <sim_irq.h>

enum { EXIT_HALT = 0, EXIT_USAGE = 1, EXIT_CRASH = 2, EXIT_TIMEOUT = 3 };

static int verbose;
static FILE *uart_out; /* the real standard output; fd 1 itself is taken from the library */
static int invalid_opcode; /* set by the logger: the core reports it and carries on */

static void usage(void)
{
	fprintf(stderr,
		"usage: avrsim [-m mcu] [-c cycles] [-s stack-floor] [-e eeprom.hex] [-p address] [-t port] [-v]\n"
		"              flash.hex\n"
		"  -m mcu          device (default atmega328p)\n"
		"  -c cycles       cycle budget (default 100000000)\n"
		"  -s stack-floor  first address after the program's data: the stack may not reach below it\n"
		"                  (default: the first SRAM address)\n"
		"  -e file         EEPROM contents, Intel HEX\n"
		"  -p address      print what the program writes to this I/O register instead of UART0\n"
		"                  (a data address; for devices without a UART, e.g. GPIOR0 at 0x31 on\n"
		"                  an ATtiny85)\n"
		"  -t port         log each write to PORT<port> (B, C, D, ...) on stderr as\n"
		"                  \"port B 0x01 at cycle 1234\"\n"
		"  -v              show the simulator's own messages on stderr\n"
		"exit status: 0 clean halt (cli; sleep, or a jump to itself with interrupts off),\n"
		"  1 bad usage or input, 2 crash, 3 cycle budget used up\n");
	exit(EXIT_USAGE);
}

static void logger(avr_t *avr, const int level, const char *format, va_list ap)
{
	(void)avr;
	char raw[512], text[512];
	vsnprintf(raw, sizeof raw, format, ap);
	/* Drop the colour escapes the core puts around its messages. */
	size_t n = 0;
	for (const char *p = raw; *p; p++) {
		if (*p == '\033') {
			while (*p && *p != 'm')
				p++;
			if (!*p)
				break;
			continue;
		}
		text[n++] = *p;
	}
	text[n] = 0;
	if (strstr(text, "Invalid Opcode") || strstr(text, "invalid opcode"))
		invalid_opcode = 1;
	if (verbose || level <= LOG_ERROR)
		fprintf(stderr, "avrsim: simavr: %s%s", text,
			text[0] && text[strlen(text) - 1] == '\n' ? "" : "\n");
}

static void uart_output(struct avr_irq_t *irq, uint32_t value, void *param)
{
	(void)irq;
	(void)param;
	putc((int)(value & 0xFF), uart_out);
}

/* A write to the -p register: kept in the register, as a write without a hook is, and printed. */
static void port_output(avr_t *avr, avr_io_addr_t addr, uint8_t v, void *param)
{
	(void)param;
	avr->data[addr] = v;
	putc(v, uart_out);
}

static avr_t *traced_avr;

static void port_write_logged(struct avr_irq_t *irq, uint32_t value, void *param)
{
	(void)irq;
	fprintf(stderr, "port %c 0x%02X at cycle %llu\n", *(const char *)param, (unsigned)value & 0xFF,
		(unsigned long long)traced_avr->cycle);
}

/* Runs crawl in real time when sleeping calls usleep; simulated time is enough here. */
static void no_sleep(avr_t *avr, avr_cycle_count_t how_long)
{
	(void)avr;
	(void)how_long;
}

static int hex_digit(int c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	c = tolower(c);
	return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

/* Strict Intel HEX reader: record types 00, 01, 02, 04 (03 and 05, start addresses, are
 * checked and passed over); checksums verified; an end record is required and nothing but
 * blank lines may follow it. Returns 0 on success. */
static int read_hex(const char *path, uint8_t *mem, uint32_t size, uint32_t *top)
{
	FILE *f = fopen(path, "r");
	if (!f) {
		fprintf(stderr, "avrsim: %s: %s\n", path, strerror(errno));
		return -1;
	}
	char line[600];
	unsigned lineno = 0;
	uint32_t base = 0;
	int segmented = 0, ended = 0, rc = -1;
	*top = 0;
	while (fgets(line, sizeof line, f)) {
		lineno++;
		size_t n = strlen(line);
		if (n == sizeof line - 1 && line[n - 1] != '\n') {
			fprintf(stderr, "avrsim: %s:%u: line too long\n", path, lineno);
			goto out;
		}
		while (n && (line[n - 1] == '\n' || line[n - 1] == '\r'))
			line[--n] = 0;
		if (n == 0)
			continue;
		if (ended) {
			fprintf(stderr, "avrsim: %s:%u: data after the end record\n", path, lineno);
			goto out;
		}
		if (line[0] != ':' || n < 11 || (n - 1) % 2) {
			fprintf(stderr, "avrsim: %s:%u: not a HEX record\n", path, lineno);
			goto out;
		}
		uint8_t rec[262];
		size_t len = (n - 1) / 2;
		for (size_t i = 0; i < len; i++) {
			int hi = hex_digit(line[1 + 2 * i]), lo = hex_digit(line[2 + 2 * i]);
			if (hi < 0 || lo < 0) {
				fprintf(stderr, "avrsim: %s:%u: bad hex digit\n", path, lineno);
				goto out;
			}
			rec[i] = (uint8_t)(hi << 4 | lo);
		}
		unsigned count = rec[0], type = rec[3];
		uint32_t offset = (uint32_t)rec[1] << 8 | rec[2];
		if (len != count + 5u) {
			fprintf(stderr, "avrsim: %s:%u: byte count %u does not match the record\n",
				path, lineno, count);
			goto out;
		}
		uint8_t sum = 0;
		for (size_t i = 0; i < len; i++)
			sum += rec[i];
		if (sum != 0) {
			fprintf(stderr, "avrsim: %s:%u: checksum error\n", path, lineno);
			goto out;
		}
		switch (type) {
		case 0:
			for (unsigned i = 0; i < count; i++) {
				/* Segment addresses wrap inside their 64 KB segment; linear ones do not. */
				uint32_t a = segmented ? base + ((offset + i) & 0xFFFF) : base + offset + i;
				if (a >= size) {
					fprintf(stderr, "avrsim: %s:%u: address 0x%X beyond memory size 0x%X\n",
						path, lineno, a, size);
					goto out;
				}
				mem[a] = rec[4 + i];
				if (a + 1 > *top)
					*top = a + 1;
			}
			break;
		case 1:
			if (count != 0) {
				fprintf(stderr, "avrsim: %s:%u: end record with data\n", path, lineno);
				goto out;
			}
			ended = 1;
			break;
		case 2:
		case 4:
			if (count != 2) {
				fprintf(stderr, "avrsim: %s:%u: address record needs 2 bytes\n", path, lineno);
				goto out;
			}
			base = ((uint32_t)rec[4] << 8 | rec[5]) << (type == 2 ? 4 : 16);
			segmented = type == 2;
			break;
		case 3:
		case 5:
			/* A start address (as avr-objcopy writes for code at a given address): the
			 * core starts at 0 as the chip does, where the image must jump from. */
			if (count != 4) {
				fprintf(stderr, "avrsim: %s:%u: start address record needs 4 bytes\n", path, lineno);
				goto out;
			}
			break;
		default:
			fprintf(stderr, "avrsim: %s:%u: unsupported record type %02X\n", path, lineno, type);
			goto out;
		}
	}
	if (ferror(f))
		fprintf(stderr, "avrsim: %s: read error\n", path);
	else if (!ended)
		fprintf(stderr, "avrsim: %s: no end record\n", path);
	else
		rc = 0;
out:
	fclose(f);
	return rc;
}

static unsigned long parse_number(const char *text, const char *what)
{
	char *end;
	errno = 0;
	unsigned long long v = strtoull(text, &end, 0);
	if (errno || end == text || *end) {
		fprintf(stderr, "avrsim: bad %s: %s\n", what, text);
		exit(EXIT_USAGE);
	}
	return (unsigned long)v;
}

static uint16_t word_at(const avr_t *avr, uint32_t pc)
{
	return (uint16_t)(avr->flash[pc] | avr->flash[pc + 1] << 8);
}

static int crash(const avr_t *avr, const char *why)
{
	fflush(uart_out);
	fprintf(stderr, "avrsim: crash: %s (pc 0x%X, cycle %llu)\n", why, (unsigned)avr->pc,
		(unsigned long long)avr->cycle);
	return EXIT_CRASH;
}

int main(int argc, char **argv)
{
	const char *mcu = "atmega328p", *eeprom = NULL;
	unsigned long long budget = 100000000ULL;
	long stack_floor = -1, port = -1;
	static char traced_port;
	int i;
	for (i = 1; i < argc && argv[i][0] == '-' && argv[i][1]; i++) {
		const char *opt = argv[i];
		if (!strcmp(opt, "-v")) {
			verbose = 1;
			continue;
		}
		if (strlen(opt) != 2 || !strchr("mcsept", opt[1]) || i + 1 >= argc)
			usage();
		const char *val = argv[++i];
		switch (opt[1]) {
		case 'm': mcu = val; break;
		case 'c': budget = parse_number(val, "cycle budget"); break;
		case 's': stack_floor = (long)parse_number(val, "stack floor"); break;
		case 'e': eeprom = val; break;
		case 'p': port = (long)parse_number(val, "port address"); break;
		case 't': traced_port = val[0]; break;
		}
	}
	if (i + 1 != argc)
		usage();
	const char *flash_path = argv[i];

	/* Some device set-up code prints notices with printf: keep them off our output. */
	int out_fd = dup(1);
	int quiet_fd = verbose ? dup(2) : open("/dev/null", O_WRONLY);
	if (out_fd < 0 || quiet_fd < 0 || dup2(quiet_fd, 1) < 0 || !(uart_out = fdopen(out_fd, "wb"))) {
		perror("avrsim");
		return EXIT_USAGE;
	}
	close(quiet_fd);

	avr_global_logger_set(logger);
	avr_t *avr = avr_make_mcu_by_name(mcu);
	if (!avr) {
		fprintf(stderr, "avrsim: unknown mcu '%s'\n", mcu);
		return EXIT_USAGE;
	}
	avr_init(avr);
	avr->sleep = no_sleep;
	avr->gdb_port = 0;

	uint32_t flash_size = avr->flashend + 1, top;
	uint8_t *image = malloc(flash_size);
	if (!image)
		return EXIT_USAGE;
	memset(image, 0xFF, flash_size);
	if (read_hex(flash_path, image, flash_size, &top))
		return EXIT_USAGE;
	avr_loadcode(avr, image, flash_size, 0);
	avr->codeend = top;
	free(image);

	if (eeprom) {
		uint32_t e_size = avr->e2end + 1, e_top;
		uint8_t *ee = malloc(e_size);
		if (!ee)
			return EXIT_USAGE;
		memset(ee, 0xFF, e_size);
		if (read_hex(eeprom, ee, e_size, &e_top))
			return EXIT_USAGE;
		avr_eeprom_desc_t desc = { .ee = ee, .offset = 0, .size = e_size };
		avr_ioctl(avr, AVR_IOCTL_EEPROM_SET, &desc); /* reports -1 even on success */
		free(ee);
	}

	uint32_t flags = 0;
	avr_ioctl(avr, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
	flags &= ~(uint32_t)(AVR_UART_FLAG_STDIO | AVR_UART_FLAG_POLL_SLEEP);
	avr_ioctl(avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
	avr_irq_t *uart = avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT);
	if (port >= 0) {
		if (port < 32 || port > avr->ioend) {
			fprintf(stderr, "avrsim: -p 0x%lX is not an I/O register of %s\n", port, mcu);
			return EXIT_USAGE;
		}
		avr_register_io_write(avr, (avr_io_addr_t)port, port_output, NULL);
	} else if (!uart) {
		fprintf(stderr, "avrsim: %s has no UART0\n", mcu);
		return EXIT_USAGE;
	} else {
		avr_irq_register_notify(uart, uart_output, NULL);
	}

	if (traced_port) {
		/* Every write is raised on the port register's IRQ, so it is seen even when it
		 * leaves the value as it was. */
		avr_irq_t *reg = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ(traced_port), IOPORT_IRQ_REG_PORT);
		if (!reg) {
			fprintf(stderr, "avrsim: %s has no port %c\n", mcu, traced_port);
			return EXIT_USAGE;
		}
		reg->flags &= ~IRQ_FLAG_FILTERED;
		traced_avr = avr;
		avr_irq_register_notify(reg, port_write_logged, &traced_port);
	}

	if (stack_floor < 0)
		stack_floor = avr->ioend + 1;
	/* SPL and SPH sit at data addresses 0x5D and 0x5E on every supported device. */
	for (int started = 0;; started = 1) {
		uint32_t pc = avr->pc;
		if (pc > avr->flashend - 1)
			return crash(avr, "pc outside flash");
		if (pc == 0 && started)
			return crash(avr, "jump back to address 0");
		uint16_t op = word_at(avr, pc);
		if (avr->state == cpu_Running) {
			if (op == 0xFFFF)
				return crash(avr, "executing erased flash");
			if (op == 0xCFFF && !avr->sreg[S_I])
				break; /* rjmp to itself with interrupts off */
		}
		unsigned sp = avr->data[0x5D] | avr->data[0x5E] << 8;
		if ((long)sp < stack_floor - 1)
			return crash(avr, "stack pointer below the stack floor");
		int state = avr_run(avr);
		if (invalid_opcode)
			return crash(avr, "invalid opcode");
		if (state == cpu_Done)
			break;
		if (state == cpu_Crashed)
			return crash(avr, "simulator reported a crash");
		if (avr->cycle >= budget) {
			fflush(uart_out);
			fprintf(stderr, "avrsim: timeout: %llu cycles used (pc 0x%X)\n",
				(unsigned long long)avr->cycle, (unsigned)avr->pc);
			return EXIT_TIMEOUT;
		}
	}
	if (fflush(uart_out) || ferror(uart_out)) {
		perror("avrsim: output");
		return EXIT_USAGE;
	}
	return EXIT_HALT;
}
