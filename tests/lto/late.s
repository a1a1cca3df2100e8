; An object the plugin does not claim, read after the claimed ones: its definition replaces
; theirs.
        .text
        .global late_real
late_real:
        ret
