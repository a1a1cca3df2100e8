/*
 * Writes a tag into the first byte of sixty arrays defined elsewhere and folds their link-time
 * addresses into one printed checksum, so the output depends on where the linker put each symbol.
 * The same run prints which weak_value won, five string pairs from text_a and text_b, and a byte
 * stored in kept_used. uart_init has to come first, since it points stdout at the UART.
 */
#include <stdio.h>
#include "../cprog/uart.h"
const char *text_a(int); const char *text_b(int); int weak_value(void);
extern char kept_used[];
extern char vt0[];
extern char vi1[];
extern char vx2[];
extern char vl3[];
extern char vz4[];
extern char vw5[];
extern char vx6[];
extern char vu7[];
extern char vq8[];
extern char va9[];
extern char vo10[];
extern char vy11[];
extern char vh12[];
extern char vu13[];
extern char vb14[];
extern char vf15[];
extern char vd16[];
extern char vl17[];
extern char vp18[];
extern char vh19[];
extern char vm20[];
extern char vr21[];
extern char vd22[];
extern char vs23[];
extern char vh24[];
extern char va25[];
extern char vx26[];
extern char vg27[];
extern char vn28[];
extern char vi29[];
extern char vf30[];
extern char vy31[];
extern char vm32[];
extern char vf33[];
extern char vy34[];
extern char vz35[];
extern char vc36[];
extern char ve37[];
extern char vt38[];
extern char vt39[];
extern char vo40[];
extern char ve41[];
extern char ve42[];
extern char va43[];
extern char va44[];
extern char vg45[];
extern char vy46[];
extern char vg47[];
extern char vf48[];
extern char vf49[];
extern char vj50[];
extern char vk51[];
extern char vg52[];
extern char vr53[];
extern char vv54[];
extern char vu55[];
extern char vg56[];
extern char vf57[];
extern char vw58[];
extern char vg59[];
static char *const all[] = {vt0, vi1, vx2, vl3, vz4, vw5, vx6, vu7, vq8, va9, vo10, vy11, vh12, vu13, vb14, vf15, vd16, vl17, vp18, vh19, vm20, vr21, vd22, vs23, vh24, va25, vx26, vg27, vn28, vi29, vf30, vy31, vm32, vf33, vy34, vz35, vc36, ve37, vt38, vt39, vo40, ve41, ve42, va43, va44, vg45, vy46, vg47, vf48, vf49, vj50, vk51, vg52, vr53, vv54, vu55, vg56, vf57, vw58, vg59};
int weak_value(void) { return 2; }  /* strong: wins over the weak one */
int main(void)
{
    unsigned sum = 0;
    uart_init();
    /* The factor i + 1 makes order count: addresses 256 and 258 give 256 + 516 = 772, swapped 258
       + 512 = 770. The unsigned sum wraps at 16 bits on AVR, which is harmless for a checksum. */
    for (unsigned i = 0; i < sizeof all / sizeof all[0]; ++i) { all[i][0] = (char)i; sum += (unsigned)all[i] * (i + 1); }
    printf("sum %u weak %d\n", sum, weak_value());
    for (int i = 0; i < 5; ++i) printf("[%s|%s]", text_a(i), text_b(i));
    /* This reference from main keeps kept_used alive under --gc-sections. */
    kept_used[1] = 4;
    printf("%d\n", kept_used[1]);
    uart_done();
    return 0;
}
