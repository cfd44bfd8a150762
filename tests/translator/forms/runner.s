; The frame around each case of the forms test, in MSP430 assembly that the
; translator turns into 8086 code like the cases themselves.
; fx_run(code), called through fx_sandbox_run (sandbox.S): keeps r4 to r10
; for its caller, loads r4 to r15 from
; fx_in and jumps to the case; the case sets SR (and SP), runs its body,
; reads the status bits into fx_bits and jumps to fx_finish, which stores
; r4 to r15 and SP into fx_out, puts SP back and returns.
	.text
	.globl	fx_run
fx_run:
	push	r4
	push	r5
	push	r6
	push	r7
	push	r8
	push	r9
	push	r10
	mov	r12, &fx_code
	mov	r1, &fx_saved_sp
	mov	&fx_in, r4
	mov	&fx_in+2, r5
	mov	&fx_in+4, r6
	mov	&fx_in+6, r7
	mov	&fx_in+8, r8
	mov	&fx_in+10, r9
	mov	&fx_in+12, r10
	mov	&fx_in+14, r11
	mov	&fx_in+16, r12
	mov	&fx_in+18, r13
	mov	&fx_in+20, r14
	mov	&fx_in+22, r15
	br	&fx_code

	.globl	fx_finish
fx_finish:
	mov	r4, &fx_out
	mov	r5, &fx_out+2
	mov	r6, &fx_out+4
	mov	r7, &fx_out+6
	mov	r8, &fx_out+8
	mov	r9, &fx_out+10
	mov	r10, &fx_out+12
	mov	r11, &fx_out+14
	mov	r12, &fx_out+16
	mov	r13, &fx_out+18
	mov	r14, &fx_out+20
	mov	r15, &fx_out+22
	mov	r1, &fx_out+24
	mov	&fx_saved_sp, r1
	; a case on the data area's stack ran with interrupts off
	eint
	pop	r10
	pop	r9
	pop	r8
	pop	r7
	pop	r6
	pop	r5
	pop	r4
	ret

	.data
	.p2align	1
	.globl	fx_in
fx_in:
	.zero	24
	.globl	fx_out
fx_out:
	.zero	26
	.globl	fx_saved_sp
fx_saved_sp:
	.zero	2
fx_code:
	.zero	2
	.globl	fx_bits
fx_bits:
	.zero	2
	; what the case leaves, fx_out to fx_bits, in one piece
	.globl	fx_out_size
	.set	fx_out_size, fx_bits + 2 - fx_out
