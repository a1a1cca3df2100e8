.text
.global main
main: ret
