// The first code of an MS-DOS program built with this runtime. DOS enters it
// with DS and ES holding the program segment prefix (PSP) and SS:SP set from
// the executable's header: SS is the data segment (dos/program.ld). All three
// data registers take that segment, the whole 32-bit stack pointer is set
// (the compiled code addresses the stack through ESP), the uninitialised data
// is cleared, and dos_start takes over with the PSP's segment.
	.code16
	.section .start, "ax"
	.globl start
start:
	movw	%es, %bx
	movw	%ss, %ax
	movw	%ax, %ds
	movw	%ax, %es
	movl	$__stack_top, %esp
	xorl	%ebp, %ebp
	cld
	movw	$__bss_start, %di
	movw	$__bss_end, %cx
	subw	%di, %cx
	xorb	%al, %al
	rep stosb
	movzwl	%bx, %ebx
	pushl	%ebx
	calll	dos_start
	hlt
