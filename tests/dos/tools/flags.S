// FLAGS: prints FLAGS bits 12-15 as they read back once written clear, then
// once written set, as two hex words: F000 F000 on an 8088, 8086 or 80186,
// 0000 0000 on an 80286 in real mode, 0000 7000 on an 80386 or later; it
// shows which of these the processor check of SILOSET.COM meets.
        .code16
        .arch   i8086, nojumps
        .section .text.start, "ax"
        .globl  _start
_start:
        mov     $digits, %di
        pushf
        pop     %bx
        mov     %bx, %ax
        and     $0x0FFF, %ax
        call    write_flags
        mov     $' ', %al
        stosb
        mov     %bx, %ax
        or      $0xF000, %ax
        call    write_flags
        push    %bx
        popf
        mov     $digits, %dx
        mov     $digits_end - digits, %cx
        mov     $0, %al
        jmp     write_and_exit

// Writes AX to FLAGS and stores bits 12-15 of what FLAGS then holds at DI,
// as four hex digits.
write_flags:
        push    %ax
        popf
        pushf
        pop     %ax
        mov     $4, %cl
        shr     %cl, %ah
        mov     %ah, %al
        call    put_digit
        mov     $'0', %al
        stosb
        stosb
        stosb
        ret

#include "tail.inc"

digits:
        .ascii  "0000 0000\r\n"
digits_end:

        .section .note.GNU-stack, "", @progbits
