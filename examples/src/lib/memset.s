; memset for SRAM buffers. Unused by the example as well: it stays in the archive.

.module memset

.area text
.global memset

; memset(r25:r24 = dst, r22 = value, r21:r20 = count): returns dst in r25:r24.
memset:
        movw    r26, r24
        rjmp    count
fill:
        st      X+, r22
count:
        subi    r20, 1
        sbci    r21, 0
        brcc    fill
        ret
