; arith_shift64 of shift64.S for the MSP430 simulator:
; void arith_shift64(void (*helper)(), const uint64_t* x, uint16_t n, uint16_t out[4]):
; out = helper(x, n), x in r12..r15 and n on the stack as clang 14 calls them.
	.section	.text.arith_shift64,"ax",@progbits
	.globl	arith_shift64
	.p2align	1
arith_shift64:
	push	r10
	push	r9
	mov	r12, r10
	mov	r15, r9
	push	r14
	mov	0(r13), r12
	mov	4(r13), r14
	mov	6(r13), r15
	mov	2(r13), r13
	call	r10
	add	#2, r1
	mov	r12, 0(r9)
	mov	r13, 2(r9)
	mov	r14, 4(r9)
	mov	r15, 6(r9)
	pop	r9
	pop	r10
	ret
