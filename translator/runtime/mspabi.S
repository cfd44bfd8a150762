// The helper routines that LLVM's MSP430 back end calls for integer code, in
// 8086 code for every processor from the 8088 on. Each sits in a section of
// its own, so that ld --gc-sections keeps only those the program calls.
//
// The bodies keep the MSP430 registers where homes.py's ROUTINE_HOMES puts
// them: r12 BX, r13 CX, r14 DX, r10 SI, r9 DI; r4-r8, r11 and r15 are the
// words __msp_r4 ... in memory. FROM_HOMES at each entry and TO_HOMES at
// each exit (homes.h) move them from and to their homes in the translation,
// x86.HOME; while it is the same map, they are empty.
// Arguments come in r12 to r15 (r12:r13 low:high for 32 bits), results go
// out in r12 (r12:r13, r12 to r15 for 64 bits). A helper may change r11 to
// r15, AX, BP and FLAGS; it keeps r4 to r10, SP, the segment registers
// (DS = ES = SS in a .COM program) and DF clear.
//
// The 64-bit divisions and __mspabi_mpyll use LLVM's MSP430_BUILTIN
// convention: the first operand (the dividend) in r8 to r11, the second in
// r12 to r15. LLVM takes r8 to r10 to survive the call as after any other,
// so they are kept; r11 is kept too.
//
// Results that C leaves undefined, chosen so that no 8086 ever traps:
// - x / 0 gives all ones (0FFFFh..., -1 signed) and x % 0 gives x, signed or
//   not: what a shift-and-subtract division gives.
// - The most negative number divided by -1 gives itself, remainder 0.
// - A shift by the width or more shifts every bit out: 0, or the sign for an
//   arithmetic right shift. The count is read as an unsigned word.
//
// The 8086's own rules kept here: no signed idiv (whose quotient -32768
// traps on the 8086 and 8088), magnitudes go through div; shifts by one bit
// only, never by CL (the 8086 takes all of CL, later processors five bits);
// no push of SP, no instruction of the 80186 or later (.arch i8086).

        .code16
        .arch   i8086
#include "homes.h"

        // the registers in memory that the helpers use; each translated
        // file declares those it uses itself, and the linker merges them
        .comm   __msp_r8, 2, 2
        .comm   __msp_r11, 2, 2
        .comm   __msp_r15, 2, 2

// --- 16 bits --------------------------------------------------------------

// r12 = r12 * r13: the low word is the same for signed and unsigned
        .section .text.__mspabi_mpyi, "ax"
        .globl  __mspabi_mpyi
__mspabi_mpyi:
        FROM_HOMES
        xchg    %ax, %bx
        mul     %cx
        xchg    %ax, %bx
        RET_TO_HOMES

// r12 = r12 / r13 unsigned; leaves the remainder in DX for __mspabi_remu
        .section .text.__mspabi_divu, "ax"
        .globl  __mspabi_divu
__mspabi_divu:
        CALLED_FROM_HOMES __mspabi_rt_divu
__mspabi_rt_divu:
        xchg    %ax, %bx
        xor     %dx, %dx
        jcxz    1f
        div     %cx                     // DX is 0: the quotient fits
        xchg    %ax, %bx
        ret
1:      xchg    %ax, %dx                // by 0: the remainder is the dividend,
        dec     %ax                     // the quotient all ones
        xchg    %ax, %bx
        ret

// r12 = r12 % r13 unsigned
        .section .text.__mspabi_remu, "ax"
        .globl  __mspabi_remu
__mspabi_remu:
        FROM_HOMES
        call    __mspabi_rt_divu
        mov     %dx, %bx
        RET_TO_HOMES

// r12 = r12 / r13 signed, by the magnitudes; leaves the remainder in DX for
// __mspabi_remi
        .section .text.__mspabi_divi, "ax"
        .globl  __mspabi_divi
__mspabi_divi:
        CALLED_FROM_HOMES __mspabi_rt_divi
__mspabi_rt_divi:
        mov     %bx, %ax
        jcxz    3f
        mov     %bx, %bp
        xor     %cx, %bp                // BP < 0: the quotient is negative
        cwd
        xor     %dx, %ax
        sub     %dx, %ax                // |dividend|; -32768 stays 8000h, 32768 to div
        or      %cx, %cx
        jns     1f
        neg     %cx                     // |divisor|
1:      xor     %dx, %dx
        div     %cx
        xchg    %ax, %bx                // BX the quotient's magnitude, AX the dividend
        test    %ax, %ax
        jns     2f
        neg     %dx                     // the remainder has the dividend's sign
2:      test    %bp, %bp
        jns     4f
        neg     %bx
4:      ret
3:      mov     %ax, %dx                // by 0: the remainder is the dividend,
        mov     $-1, %bx                // the quotient all ones
        ret

// r12 = r12 % r13 signed
        .section .text.__mspabi_remi, "ax"
        .globl  __mspabi_remi
__mspabi_remi:
        FROM_HOMES
        call    __mspabi_rt_divi
        mov     %dx, %bx
        RET_TO_HOMES

// --- 32 bits --------------------------------------------------------------

// r12:r13 = r12:r13 * r14:r15, the low 32 bits: three of the four products
        .section .text.__mspabi_mpyl, "ax"
        .globl  __mspabi_mpyl
__mspabi_mpyl:
        FROM_HOMES
        mov     %dx, %bp                // b.lo
        xchg    %ax, %cx
        mul     %dx                     // a.hi * b.lo
        xchg    %ax, %cx
        mov     __msp_r15, %ax
        mul     %bx                     // b.hi * a.lo
        add     %ax, %cx
        xchg    %ax, %bx
        mul     %bp                     // a.lo * b.lo
        xchg    %ax, %bx
        add     %dx, %cx
        RET_TO_HOMES

// r12:r13 = r12:r13 / r14:r15 unsigned, a bit at a time, which needs no
// case for a zero divisor; leaves the remainder in AX:BP for the other
// 32-bit divisions
        .section .text.__mspabi_divul, "ax"
        .globl  __mspabi_divul
__mspabi_divul:
        CALLED_FROM_HOMES __mspabi_rt_divul
__mspabi_rt_divul:
        push    %si
        push    %di
        mov     __msp_r15, %di          // the divisor in DX:DI
        xor     %ax, %ax
        xor     %bp, %bp                // the remainder in AX:BP
        mov     $32, %si
1:      shl     %bx                     // the dividend's top bit into the remainder,
        rcl     %cx                     // a free bit for the quotient at the bottom
        rcl     %ax
        rcl     %bp                     // never a carry: the remainder came from 31 bits
        cmp     %di, %bp
        jb      3f
        ja      2f
        cmp     %dx, %ax
        jb      3f
2:      sub     %dx, %ax
        sbb     %di, %bp
        inc     %bx
3:      dec     %si
        jnz     1b
        pop     %di
        pop     %si
        ret

// r12:r13 = r12:r13 % r14:r15 unsigned
        .section .text.__mspabi_remul, "ax"
        .globl  __mspabi_remul
__mspabi_remul:
        FROM_HOMES
        call    __mspabi_rt_divul
        xchg    %ax, %bx
        mov     %bp, %cx
        RET_TO_HOMES

// r12:r13 = r12:r13 / r14:r15 signed, by the magnitudes; leaves the
// remainder in AX:BP for __mspabi_remli
        .section .text.__mspabi_divli, "ax"
        .globl  __mspabi_divli
__mspabi_divli:
        CALLED_FROM_HOMES __mspabi_rt_divli
__mspabi_rt_divli:
        mov     __msp_r15, %ax
        mov     %ax, %bp
        or      %dx, %bp
        jnz     1f
        jmp     __mspabi_rt_divul       // by 0: the unsigned results are the signed ones
1:      push    %cx                     // the remainder's sign: the dividend's
        xor     %cx, %ax
        push    %ax                     // the quotient's sign
        xor     %cx, %ax                // the divisor's high word again, its sign in SF
        jns     2f
        neg     %ax                     // |divisor|
        neg     %dx
        sbb     $0, %ax
        mov     %ax, __msp_r15
2:      test    %cx, %cx
        jns     3f
        neg     %cx                     // |dividend|
        neg     %bx
        sbb     $0, %cx
3:      call    __mspabi_rt_divul
        pop     %dx
        test    %dx, %dx
        jns     4f
        neg     %cx
        neg     %bx
        sbb     $0, %cx
4:      pop     %dx
        test    %dx, %dx
        jns     5f
        neg     %bp
        neg     %ax
        sbb     $0, %bp
5:      ret

// r12:r13 = r12:r13 % r14:r15 signed
        .section .text.__mspabi_remli, "ax"
        .globl  __mspabi_remli
__mspabi_remli:
        FROM_HOMES
        call    __mspabi_rt_divli
        xchg    %ax, %bx
        mov     %bp, %cx
        RET_TO_HOMES

// r12:r13 <<= r14, one bit at a time
        .section .text.__mspabi_slll, "ax"
        .globl  __mspabi_slll
__mspabi_slll:
        FROM_HOMES
        inc     %dx
        jmp     2f
1:      shl     %bx
        rcl     %cx
2:      dec     %dx
        jnz     1b
        RET_TO_HOMES

// r12:r13 >>= r14 unsigned
        .section .text.__mspabi_srll, "ax"
        .globl  __mspabi_srll
__mspabi_srll:
        FROM_HOMES
        inc     %dx
        jmp     2f
1:      shr     %cx
        rcr     %bx
2:      dec     %dx
        jnz     1b
        RET_TO_HOMES

// r12:r13 >>= r14 signed
        .section .text.__mspabi_sral, "ax"
        .globl  __mspabi_sral
__mspabi_sral:
        FROM_HOMES
        inc     %dx
        jmp     2f
1:      sar     %cx
        rcr     %bx
2:      dec     %dx
        jnz     1b
        RET_TO_HOMES

// int32_t __mulosi4(int32_t a, int32_t b, int16_t* overflow): a * b
// wrapped, and *overflow 1 when the product does not fit in 32 bits, else
// 0 (for __builtin_mul_overflow). The 64-bit product of the operands
// extended with their signs is exact; it fits when its high half is the
// sign of its low half.
        .section .text.__mulosi4, "ax"
        .globl  __mulosi4
__mulosi4:
        FROM_HOMES
        push    %si
        push    %di
        pushw   __msp_r8
        mov     %bx, __msp_r8           // r8..r11: a with its sign
        mov     %dx, %bx                // r12..r15: b with its sign
        mov     %cx, %di
        xchg    %ax, %cx
        cwd
        mov     %dx, %si
        mov     %dx, __msp_r11
        mov     __msp_r15, %cx
        mov     %cx, %ax
        cwd
        mov     %dx, __msp_r15
        call    __mspabi_rt_mpyll
        mov     %cx, %ax
        add     %ax, %ax
        sbb     %ax, %ax                // the low half's sign, in every bit
        xor     %ax, %dx
        xor     __msp_r15, %ax
        or      %dx, %ax                // not 0: it does not fit
        neg     %ax
        sbb     %ax, %ax
        neg     %ax
        mov     %sp, %bp
        mov     8(%bp), %bp             // the pointer, above the three words and the return
        mov     %ax, (%bp)
        popw    __msp_r8
        pop     %di
        pop     %si
        RET_TO_HOMES

// --- 64 bits --------------------------------------------------------------

// The 64-bit multiplications share one loop over the 16-bit words. Its
// frame, at BX: the product P, ten words from 0(%bx), zero on entry (a sum
// of terms never carries out of P7, but the last add of a carry reaches
// P8); A at 20(%bx) and B at 28(%bx), four words each, low word first. It
// adds every a_i * b_j into P at word i + j, all 128 bits of the product
// (__mspabi_mpyll keeps the low 64). It changes AX, DX, SI, DI and FLAGS.
        .section .text.__mspabi_rt_mul64, "ax"
__mspabi_rt_mul64:
        xor     %si, %si                // 2i
1:      xor     %di, %di                // 2j
2:      mov     20(%bx,%si), %ax
        mulw    28(%bx,%di)
        push    %bx
        add     %si, %bx
        add     %di, %bx
        add     %ax, (%bx)
        adc     %dx, 2(%bx)
4:      inc     %bx                     // the carry on up, as far as it goes
        inc     %bx
        adcw    $0, 2(%bx)
        jc      4b
        pop     %bx
        inc     %di
        inc     %di
        cmp     $8, %di
        jb      2b
        inc     %si
        inc     %si
        cmp     $8, %si
        jb      1b
        ret

// r12..r15 = r8..r11 * r12..r15, the low 64 bits; keeps r8..r11
        .section .text.__mspabi_mpyll, "ax"
        .globl  __mspabi_mpyll
__mspabi_mpyll:
        CALLED_FROM_HOMES __mspabi_rt_mpyll
__mspabi_rt_mpyll:
        push    %si
        push    %di
        pushw   __msp_r15
        push    %dx
        push    %cx
        push    %bx                     // B
        pushw   __msp_r11
        push    %si
        push    %di
        pushw   __msp_r8                // A
        xor     %ax, %ax
        mov     $10, %cx
1:      push    %ax                     // P
        loop    1b
        mov     %sp, %bx
        call    __mspabi_rt_mul64
        pop     %bx
        pop     %cx
        pop     %dx
        popw    __msp_r15
        add     $28, %sp                // P4..P9, A and B
        pop     %di
        pop     %si
        ret

// int64_t __mulodi4(int64_t a, int64_t b, int16_t* overflow): a in r12..r15,
// b and the pointer on the stack; a * b wrapped, and *overflow 1 when the
// product does not fit in 64 bits, else 0 (for __builtin_mul_overflow). The
// signed 128-bit product is the unsigned one, less b in its high half when
// a < 0 and a when b < 0; it fits when that half is the sign of the low half.
        .section .text.__mulodi4, "ax"
        .globl  __mulodi4
__mulodi4:
        FROM_HOMES
        push    %si
        push    %di
        mov     %sp, %bp
        pushw   12(%bp)
        pushw   10(%bp)
        pushw   8(%bp)
        pushw   6(%bp)                  // B, copied from the caller's arguments
        pushw   __msp_r15
        push    %dx
        push    %cx
        push    %bx                     // A
        xor     %ax, %ax
        mov     $10, %cx
1:      push    %ax                     // P
        loop    1b
        mov     %sp, %bx
        call    __mspabi_rt_mul64
        mov     8(%bx), %ax             // the high half, in AX CX DX SI
        mov     10(%bx), %cx
        mov     12(%bx), %dx
        mov     14(%bx), %si
        testb   $0x80, 27(%bx)
        jz      2f
        sub     28(%bx), %ax            // a < 0: less b
        sbb     30(%bx), %cx
        sbb     32(%bx), %dx
        sbb     34(%bx), %si
2:      testb   $0x80, 35(%bx)
        jz      3f
        sub     20(%bx), %ax            // b < 0: less a
        sbb     22(%bx), %cx
        sbb     24(%bx), %dx
        sbb     26(%bx), %si
3:      mov     6(%bx), %di
        add     %di, %di
        sbb     %di, %di                // the low half's sign, in every bit
        xor     %di, %ax
        xor     %di, %cx
        xor     %di, %dx
        xor     %di, %si
        or      %cx, %ax
        or      %dx, %ax
        or      %si, %ax                // not 0: it does not fit
        neg     %ax
        sbb     %ax, %ax
        neg     %ax
        mov     50(%bx), %di            // the pointer: above P, A, B, SI, DI, the return and b
        mov     %ax, (%di)
        pop     %bx
        pop     %cx
        pop     %dx
        popw    __msp_r15               // the low half of the product
        add     $28, %sp
        pop     %di
        pop     %si
        RET_TO_HOMES

// The 64-bit divisions share one loop, entered with AL: bit 0 for signed,
// bit 1 for the remainder instead of the quotient.
        .section .text.__mspabi_divull, "ax"
        .globl  __mspabi_divull
__mspabi_divull:
        mov     $0, %al
        jmp     __mspabi_rt_divmod64

        .section .text.__mspabi_divlli, "ax"
        .globl  __mspabi_divlli
__mspabi_divlli:
        mov     $1, %al
        jmp     __mspabi_rt_divmod64

        .section .text.__mspabi_remull, "ax"
        .globl  __mspabi_remull
__mspabi_remull:
        mov     $2, %al
        jmp     __mspabi_rt_divmod64

        .section .text.__mspabi_remlli, "ax"
        .globl  __mspabi_remlli
__mspabi_remlli:
        mov     $3, %al
        jmp     __mspabi_rt_divmod64

// r8..r11 (N) divided by r12..r15 (D), a bit at a time, on magnitudes when
// signed; the result in r12..r15. Frame at BP: N at 0(%bp), which becomes
// the quotient, D at 8(%bp), what was asked at 16(%bp); the remainder grows
// in AX BX CX DX.
        .section .text.__mspabi_rt_divmod64, "ax"
__mspabi_rt_divmod64:
        FROM_HOMES
        mov     __msp_r15, %bp
        or      %bx, %bp
        or      %cx, %bp
        or      %dx, %bp
        jnz     1f
        and     $2, %al                 // by 0: the unsigned results are the signed ones
1:      push    %si
        push    %di
        push    %ax
        pushw   __msp_r15
        push    %dx
        push    %cx
        push    %bx                     // D
        pushw   __msp_r11
        push    %si
        push    %di
        pushw   __msp_r8                // N
        mov     %sp, %bp
        xor     %di, %di                // DI < 0: the result is negated at the end
        test    $1, %al
        jz      3f
        mov     6(%bp), %di             // the remainder has the dividend's sign,
        test    $2, %al
        jnz     2f
        xor     14(%bp), %di            // the quotient that of both
2:      xor     %si, %si
        call    __mspabi_rt_abs64
        mov     $8, %si
        call    __mspabi_rt_abs64
3:      xor     %ax, %ax
        cwd
        mov     %ax, %bx
        mov     %ax, %cx
        mov     $64, %si
4:      shlw    0(%bp)                  // N's top bit into the remainder, a free
        rclw    2(%bp)                  // bit for the quotient at the bottom
        rclw    4(%bp)
        rclw    6(%bp)
        rcl     %ax
        rcl     %bx
        rcl     %cx
        rcl     %dx                     // never a carry: the remainder came from 63 bits
        cmp     14(%bp), %dx
        jb      6f
        ja      5f
        cmp     12(%bp), %cx
        jb      6f
        ja      5f
        cmp     10(%bp), %bx
        jb      6f
        ja      5f
        cmp     8(%bp), %ax
        jb      6f
5:      sub     8(%bp), %ax
        sbb     10(%bp), %bx
        sbb     12(%bp), %cx
        sbb     14(%bp), %dx
        incw    0(%bp)
6:      dec     %si
        jnz     4b
        testb   $2, 16(%bp)
        jz      7f
        mov     %ax, 0(%bp)             // the remainder in the quotient's place
        mov     %bx, 2(%bp)
        mov     %cx, 4(%bp)
        mov     %dx, 6(%bp)
7:      test    %di, %di                // SI is 0 from the loop: the result at 0(%bp)
        jns     8f
        call    __mspabi_rt_neg64
8:      pop     %bx
        pop     %cx
        pop     %dx
        popw    __msp_r15
        add     $10, %sp                // D and what was asked
        pop     %di
        pop     %si
        RET_TO_HOMES

// The 64-bit number at BP+SI: its magnitude, or its negative
        .section .text.__mspabi_rt_neg64, "ax"
__mspabi_rt_abs64:
        testb   $0x80, 7(%bp,%si)
        jz      1f
__mspabi_rt_neg64:
        negw    0(%bp,%si)              // CF: the low word was not 0,
        cmc                             // so no carry into the next
        notw    2(%bp,%si)
        adcw    $0, 2(%bp,%si)
        notw    4(%bp,%si)
        adcw    $0, 4(%bp,%si)
        notw    6(%bp,%si)
        adcw    $0, 6(%bp,%si)
1:      ret

// The 64-bit shifts of clang 14 (later ones shift inline): r12..r15 by the
// int at 2(%sp), one bit at a time
        .section .text.__ashldi3, "ax"
        .globl  __ashldi3
__ashldi3:
        FROM_HOMES
        mov     %sp, %bp
        mov     2(%bp), %bp
        mov     __msp_r15, %ax
        inc     %bp
        jmp     2f
1:      shl     %bx
        rcl     %cx
        rcl     %dx
        rcl     %ax
2:      dec     %bp
        jnz     1b
        mov     %ax, __msp_r15
        RET_TO_HOMES

        .section .text.__lshrdi3, "ax"
        .globl  __lshrdi3
__lshrdi3:
        FROM_HOMES
        mov     %sp, %bp
        mov     2(%bp), %bp
        mov     __msp_r15, %ax
        inc     %bp
        jmp     2f
1:      shr     %ax
        rcr     %dx
        rcr     %cx
        rcr     %bx
2:      dec     %bp
        jnz     1b
        mov     %ax, __msp_r15
        RET_TO_HOMES

        .section .text.__ashrdi3, "ax"
        .globl  __ashrdi3
__ashrdi3:
        FROM_HOMES
        mov     %sp, %bp
        mov     2(%bp), %bp
        mov     __msp_r15, %ax
        inc     %bp
        jmp     2f
1:      sar     %ax
        rcr     %dx
        rcr     %cx
        rcr     %bx
2:      dec     %bp
        jnz     1b
        mov     %ax, __msp_r15
        RET_TO_HOMES

// --- memory ---------------------------------------------------------------

// void* memcpy(void* dest, const void* src, size_t n): returns dest
        .section .text.memcpy, "ax"
        .globl  memcpy
memcpy:
        FROM_HOMES
        push    %si
        push    %di
        mov     %cx, %si
        mov     %bx, %di
        mov     %dx, %cx
        rep movsb
        pop     %di
        pop     %si
        RET_TO_HOMES

// void* memmove(void* dest, const void* src, size_t n): backwards when the
// destination lies above the source, so that an overlap is read before it
// is written
        .section .text.memmove, "ax"
        .globl  memmove
memmove:
        FROM_HOMES
        push    %si
        push    %di
        mov     %cx, %si
        mov     %bx, %di
        mov     %dx, %cx
        cmp     %si, %di
        jbe     1f
        add     %cx, %si
        dec     %si
        add     %cx, %di
        dec     %di
        std
1:      rep movsb
        cld
        pop     %di
        pop     %si
        RET_TO_HOMES

// void* memset(void* dest, int c, size_t n): returns dest
        .section .text.memset, "ax"
        .globl  memset
memset:
        FROM_HOMES
        push    %di
        mov     %bx, %di
        xchg    %ax, %cx
        mov     %dx, %cx
        rep stosb
        pop     %di
        RET_TO_HOMES

        .section .note.GNU-stack, "", @progbits
