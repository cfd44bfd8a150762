; ARITH's way into the helpers that C cannot call: LLVM calls the 64-bit
; divisions and __mspabi_mpyll with the first operand in r8..r11 and the
; second in r12..r15, and counts on r8..r10 after the call.
;
; void arith_call64(void (*helper)(), const uint64_t* n, const uint64_t* d, uint16_t out[8])
; out[0..3]: the result in r12..r15; out[4..7]: r8..r11 after the call.
	.section	.text.arith_call64,"ax",@progbits
	.globl	arith_call64
	.p2align	1
	.type	arith_call64,@function
arith_call64:
	push	r10
	push	r9
	push	r8
	push	r4
	push	r15
	mov	r12, r4
	mov	0(r13), r8
	mov	2(r13), r9
	mov	4(r13), r10
	mov	6(r13), r11
	mov	0(r14), r12
	mov	2(r14), r13
	mov	6(r14), r15
	mov	4(r14), r14
	call	r4
	mov	0(r1), r4
	mov	r12, 0(r4)
	mov	r13, 2(r4)
	mov	r14, 4(r4)
	mov	r15, 6(r4)
	mov	r8, 8(r4)
	mov	r9, 10(r4)
	mov	r10, 12(r4)
	mov	r11, 14(r4)
	add	#2, r1
	pop	r4
	pop	r8
	pop	r9
	pop	r10
	ret
.Lfunc_end0:
	.size	arith_call64, .Lfunc_end0-arith_call64
