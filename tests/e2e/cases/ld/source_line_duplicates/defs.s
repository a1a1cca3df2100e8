; foo and bar, so that only the duplicates fail the link.
        .text
        .global foo, bar
foo:
bar:    ret
