// The forms test runs each case in a copy of its program's segment, the 64 KB
// above it: a case that the translation gets wrong may write anywhere in its
// segment, and must not take the program (or DOS, through its PSP) down;
// what it writes into the copy's first 256 bytes shows.
// fx_sandbox_init copies the segment once, and returns 1 (in r12), or 0
// when the program's memory does not reach that far; fx_sandbox_run(code)
// copies the case's input (fx_in, fx_out to fx_bits, the data area, and the
// data area's pattern into the copy's PSP) in, runs fx_run
// (runner.s) with DS, SS and ES on the copy, and copies its output (fx_out,
// fx_saved_sp, fx_bits, the copy's data area into fx_result, and its first
// 256 bytes into fx_low, to show writes outside the data area) back. Both keep what the
// translation's own routines keep (translator/README.md): r4 to r10, SP, the
// segment registers and DF. Their code keeps the MSP430 registers where
// homes.h's FROM_HOMES puts them: r12, r13, r14 in BX, CX, DX.

        .code16
        .arch   i8086
#include "homes.h"
        .text

        .globl  fx_sandbox_init
fx_sandbox_init:
        FROM_HOMES
        xor     %bx, %bx
        mov     %ds, %ax
        add     $0x2000, %ax
        // the segment after the program's memory (PSP offset 2)
        cmp     psp + 2, %ax
        ja      1f
        inc     %bx
        push    %si
        push    %di
        push    %es
        sub     $0x1000, %ax
        mov     %ax, %es
        xor     %si, %si
        xor     %di, %di
        mov     $0x8000, %cx
        cld
        rep movsw
        pop     %es
        pop     %di
        pop     %si
1:      RET_TO_HOMES

// copy CX bytes at offset SI from DS to ES
copy:
        mov     %si, %di
        rep movsb
        ret

        .globl  fx_sandbox_run
fx_sandbox_run:
        FROM_HOMES
        push    %si
        push    %di
        push    %es
        cld
        mov     %ds, %ax
        add     $0x1000, %ax
        mov     %ax, %es
        mov     $fx_in, %si
        mov     $24, %cx
        call    copy
        // fx_bits cleared, and what the case leaves, as the caller has it
        mov     $fx_out, %si
        mov     $fx_out_size, %cx
        call    copy
        mov     $fx_data, %si
        mov     $256, %cx
        call    copy
        // the copy's first 256 bytes, its PSP, the same under every DOS
        mov     $fx_pattern, %si
        xor     %di, %di
        mov     $256, %cx
        rep movsb
        // onto the copy; BX, the case's code, stays for fx_run
        cli
        mov     %ax, %ss
        mov     %ax, %ds
        sti
        TO_HOMES                        // fx_run is translated code
        call    fx_run
        FROM_HOMES
        // back: CS is the program's own segment
        mov     %cs, %ax
        cli
        mov     %ax, %ss
        sti
        mov     %ax, %es
        cld
        mov     $fx_out, %si
        mov     $fx_out_size, %cx
        call    copy
        mov     $fx_data, %si
        mov     $fx_result, %di
        mov     $256, %cx
        rep movsb
        xor     %si, %si
        mov     $fx_low, %di
        mov     $256, %cx
        rep movsb
        push    %es
        pop     %ds
        pop     %es
        pop     %di
        pop     %si
        RET_TO_HOMES

// fx_difference(a, b, count): the offset of the first byte where a and b
// differ, or count
        .globl  fx_difference
fx_difference:
        FROM_HOMES
        push    %si
        push    %di
        push    %es
        push    %ds
        pop     %es
        mov     %bx, %si
        mov     %cx, %di
        mov     %dx, %cx
        jcxz    1f
        cld
        repe cmpsb
        je      1f
        // SI is one past the byte that differs
        lea     -1(%si), %dx
        sub     %bx, %dx
1:      mov     %dx, %bx
        pop     %es
        pop     %di
        pop     %si
        RET_TO_HOMES

        .bss
        .globl  fx_result
fx_result:
        .zero   256
        .globl  fx_low
fx_low:
        .zero   256

        .section .note.GNU-stack, "", @progbits
