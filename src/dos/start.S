// Entry of SILOSET.COM, in 8086 instructions like all of it. DOS starts a
// .COM program at 0100h with CS, DS, ES and SS all its own segment and SP
// at the top of the memory it was given.

        .code16
        .arch   i8086
#include "homes.h"
        .section .text.start, "ax"
        .globl  _start
_start:
        cld
        // the bss and a stack for the deepest call must fit below SP
        cmp     $_end + stack_reserve, %sp
        jae     memory_ok
        mov     $memory_message, %dx
        mov     $memory_message_end - memory_message, %cx
        mov     $0x40, %ah
        mov     $1, %bx
        int     $0x21
        mov     $0x4C01, %ax
        int     $0x21
memory_ok:
        // the MSP430 keeps SP even, and so does the translated code
        and     $-2, %sp
        mov     $__bss_start, %di
        mov     $__bss_size, %cx
        xor     %al, %al
        rep stosb
        call    dos_main
        // the status comes back in r12, which FROM_HOMES puts in BX; no other register's
        // value is used (the translator is told so: --returns dos_main:r12)
        FROM_HOMES
        mov     %bl, %al
        mov     $0x4C, %ah
        int     $0x21

        .equ    stack_reserve, 1024

        .section .rodata.start, "a"
memory_message:
        .ascii  "SILOSET needs more free memory.\r\n"
memory_message_end:

        .section .note.GNU-stack, "", @progbits
