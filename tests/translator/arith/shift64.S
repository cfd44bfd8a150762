// void arith_shift64(void (*helper)(), const uint64_t* x, uint16_t n, uint16_t out[4]):
// out = helper(x, n) for clang 14's 64-bit shifts, which take x in r12..r15
// and n on the stack. Compiled code tends to load r15 through AX, so that AX
// still holds it at the call; here AX holds something else, and a helper
// must read r15 itself. The code keeps r12..r15 where homes.h's FROM_HOMES
// puts them (BX, CX, DX, __msp_r15), and calls the helper in their homes.
        .code16
        .arch   i8086
#include "homes.h"

        .comm   __msp_r15, 2, 2

        .section .text.arith_shift64, "ax"
        .globl  arith_shift64
arith_shift64:
        FROM_HOMES
        push    %si
        push    %di
        mov     %bx, %si                // the helper
        mov     __msp_r15, %di          // out
        push    %dx                     // n, at 2(%sp) when the helper begins
        mov     %cx, %bp
        mov     6(%bp), %ax
        mov     %ax, __msp_r15
        mov     4(%bp), %dx
        mov     2(%bp), %cx
        mov     0(%bp), %bx
        mov     $0x5A5A, %ax            // not r15's word
        .if     HOMES_ARE_ROUTINE_HOMES
        call    *%si
        .else
        mov     %si, %bp                // TO_HOMES may move SI
        TO_HOMES
        call    *%bp
        FROM_HOMES
        .endif
        add     $2, %sp
        mov     %bx, 0(%di)
        mov     %cx, 2(%di)
        mov     %dx, 4(%di)
        mov     __msp_r15, %ax
        mov     %ax, 6(%di)
        pop     %di
        pop     %si
        RET_TO_HOMES

        .section .note.GNU-stack, "", @progbits
