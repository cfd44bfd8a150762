// The MSP430's status register for translated code, which reads SR into AX and
// writes it from AX. msp430_to_8086.py copies a routine into its output, each
// in its own section, where the code uses it; it is not assembled on its own.
// Each routine runs from its label to the next; the lines that begin with //
// stay here.

// AX := SR as the MSP430 reads it, from FLAGS (CF as C); FLAGS are kept
__msp_sr_get:
	pushf
	pushf
	pop %ax
	push %cx
	mov %ax, %cx
	and $1, %ax			# C: CF, bit 0
	mov %cx, %bp
	shr %bp
	shr %bp
	shr %bp
	push %bp
	and $0x0100, %bp		# V: OF, bit 11 -> 8
	or %bp, %ax
	pop %bp
	and $0x0040, %bp		# GIE: IF, bit 9 -> 6 (so far), on to 3 below
	shr %bp
	shr %bp
	shr %bp
	or %bp, %ax
	and $0x00C0, %cx		# Z, N: ZF, SF, bits 6 and 7 -> 1 and 2
	shr %cx
	shr %cx
	shr %cx
	shr %cx
	shr %cx
	or %cx, %ax
	or __msp_sr_mode, %al		# the low-power bits last written
	pop %cx
	popf
	ret

// SR := AX: the status bits into FLAGS, GIE into IF; a CPUOFF stops here
__msp_sr_set:
	push %cx
	mov %ax, %cx
	and $0x00F0, %cx
	mov %cl, __msp_sr_mode
	test $0x0010, %ax
	jz 1f
2:	hlt				# CPUOFF: the MSP430 sleeps until an interrupt,
	jmp 2b				# and without a handler of its own, for good
1:	mov %ax, %cx
	and $1, %cx			# C -> CF, bit 0
	mov %ax, %bp
	and $0x0006, %bp		# Z, N -> ZF, SF: bits 1, 2 -> 6, 7
	shl %bp
	shl %bp
	shl %bp
	shl %bp
	shl %bp
	or %bp, %cx
	mov %ax, %bp
	and $0x0008, %bp		# GIE -> IF: bit 3 -> 9
	shl %bp
	shl %bp
	shl %bp
	shl %bp
	shl %bp
	shl %bp
	or %bp, %cx
	mov %ax, %bp
	and $0x0100, %bp		# V -> OF: bit 8 -> 11
	shl %bp
	shl %bp
	shl %bp
	or %bp, %cx
	or $0x0002, %cx			# FLAGS bit 1 is always set
	push %cx
	popf
	pop %cx
	ret
