// DOSVER: prints the DOS version that INT 21h function 30h reports, as
// "DOS 3.30", to show which version a test runs under (major 2 to 9).
        .code16
        .arch   i8086, nojumps
        .section .text.start, "ax"
        .globl  _start
_start:
        mov     $0x3000, %ax
        int     $0x21
        mov     %ah, %bl
        mov     $text_major, %di
        call    put_digit
        mov     $text_minor, %di
        mov     %bl, %al
        aam
        mov     %al, %bl
        mov     %ah, %al
        call    put_digit
        mov     %bl, %al
        call    put_digit
        mov     $text, %dx
        mov     $text_end - text, %cx
        mov     $0, %al
        jmp     write_and_exit

#include "tail.inc"

text:
        .ascii  "DOS "
text_major:
        .ascii  "0."
text_minor:
        .ascii  "00\r\n"
text_end:

        .section .note.GNU-stack, "", @progbits
