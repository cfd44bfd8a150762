// INPORT hhhh: prints the byte read from I/O port hhhh as two hex digits,
// to show what the emulated bus answers at an address.
        .code16
        .arch   i8086, nojumps
        .section .text.start, "ax"
        .globl  _start
_start:
        mov     $0x81, %si
        call    parse_hex
        jc      usage
        call    at_end
        jne     usage
        in      %dx, %al
        mov     $digits, %di
        mov     %al, %ah
        mov     $4, %cl
        shr     %cl, %al
        call    put_digit
        mov     %ah, %al
        call    put_digit
        mov     $digits, %dx
        mov     $digits_end - digits, %cx
        mov     $0, %al
        jmp     write_and_exit
usage:
        mov     $message, %dx
        mov     $message_end - message, %cx
        mov     $1, %al
        jmp     write_and_exit

#include "tail.inc"

message:
        .ascii  "usage: INPORT hhhh (hhhh the I/O port in hex)\r\n"
message_end:
digits:
        .ascii  "00\r\n"
digits_end:

        .section .note.GNU-stack, "", @progbits
