// BDAWORD n hhhh: sets the BIOS data area word that holds COMn's base address
// to hhhh, so that a test can point a COM port at an address of its choice.
        .code16
        .arch   i8086, nojumps
        .section .text.start, "ax"
        .globl  _start
_start:
        mov     $0x81, %si
        call    parse_hex
        jc      usage
        dec     %dx
        cmp     $3, %dx
        ja      usage
        mov     %dx, %bx
        shl     %bx
        call    parse_hex
        jc      usage
        call    at_end
        jne     usage
        mov     $0x40, %ax
        mov     %ax, %es
        mov     %dx, %es:(%bx)
        mov     $0x4C00, %ax
        int     $0x21
usage:
        mov     $message, %dx
        mov     $message_end - message, %cx
        mov     $1, %al
        jmp     write_and_exit

#include "tail.inc"

message:
        .ascii  "usage: BDAWORD n hhhh (n 1 to 4, hhhh the base address in hex)\r\n"
message_end:

        .section .note.GNU-stack, "", @progbits
