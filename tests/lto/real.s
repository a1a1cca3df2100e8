; An object the plugin does not claim: it calls and reads what the claimed code defines, and
; defines what one claimed file defines again.
        .text
        .global main
main:   call ir_fn
        lds r24, ir_data
        lds r24, ir_common
        call real_weak
        ret
        .global real_def
real_def:
        ret
        .weak real_weak
real_weak:
        ret
