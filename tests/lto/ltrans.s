; What the plugin's compilation would give back: the definitions the link still needs.
        .text
        .global ir_fn
ir_fn:  call b_fn
        ret
        .global b_fn
b_fn:   ret
        .global real_weak
real_weak:
        ret
        .data
        .global ir_data
ir_data: .byte 1
        .comm ir_common, 2, 1
