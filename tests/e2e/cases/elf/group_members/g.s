	.section .text.foo,"axG",@progbits,foo,comdat
	.global foo
foo:	ret
	.section .progmem.foo,"aG",@progbits,foo,comdat
	.byte 1, 2
	.section .text.bar,"axG",@progbits,bar,comdat
	.global bar
bar:	ret
	.text
	.global main
main:	rcall foo
	rcall bar
	ret
