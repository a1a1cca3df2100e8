; memcpy for SRAM buffers. The example never calls it, so the linker must leave it out.

.module memcpy

.area text
.global memcpy

; memcpy(r25:r24 = dst, r23:r22 = src, r21:r20 = count): returns dst in r25:r24.
memcpy:
        movw    r30, r22
        movw    r26, r24
        rjmp    count
copy:
        ld      r0, Z+
        st      X+, r0
count:
        subi    r20, 1
        sbci    r21, 0
        brcc    copy
        ret
