; The MSP430 side's start-up and entries: the simulator starts at _start
; (the reset vector), which sets SP, zeroes the bss as SILOSET's start-up
; does, and calls dos_main; sim_exit reports its status and the run stops
; at sim_stop, where sim.py sets its breakpoint.
	.section	.text.start,"ax",@progbits
	.globl	_start
_start:
	mov	#__stack_top, r1
	mov	#__bss_start, r12
1:	cmp	#__bss_end, r12
	jhs	2f
	clr.b	0(r12)
	inc	r12
	jmp	1b
2:	call	#dos_main
	call	#sim_exit
	.globl	sim_stop
sim_stop:
	jmp	sim_stop

; The 64-bit multiplication and divisions in clang's MSP430_BUILTIN
; convention: the first operand in r8..r11, the second in r12..r15, the
; result in r12..r15, r8..r11 kept. Each calls the C routine of the same
; meaning in the usual convention, the first operand in r12..r15 and the
; second on the stack, low word first.
	.macro	builtin64 name, routine
	.section	.text.\name,"ax",@progbits
	.globl	\name
\name:
	push	r11
	push	r15
	push	r14
	push	r13
	push	r12
	mov	r8, r12
	mov	r9, r13
	mov	r10, r14
	mov	r11, r15
	call	#\routine
	add	#8, r1
	pop	r11
	ret
	.endm

	builtin64	__mspabi_mpyll, sim_mpyll
	builtin64	__mspabi_divull, sim_divull
	builtin64	__mspabi_remull, sim_remull
	builtin64	__mspabi_divlli, sim_divlli
	builtin64	__mspabi_remlli, sim_remlli

	.section	.vectors,"ax",@progbits
	.short	_start
