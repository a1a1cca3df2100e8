.text
.global main
.type main, @function
main:
  ret
.size main, .-main
.data
.global table
.type table, @object
table: .byte 1, 2
.size table, 2
.comm pool, 4
