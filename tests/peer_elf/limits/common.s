; Commons with alignments above 1 among byte-aligned ones: their .bss addresses.
.text
.global main
main:
  ret
.comm c1, 1
.comm c4, 4, 4
.comm c3, 3
.comm c8, 2, 8
.comm c2, 5, 2
.local l16
.comm l16, 1, 16
