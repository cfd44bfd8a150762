// What C++ cannot say on DOS: the INT 21h calls, bytes and words of other
// segments, and the port instructions. Each is called as the translated
// code calls a function: arguments in r12, r13, r14, the result in r12; r11
// to r15, AX and BP may change, nothing else. DS, ES and SS stay the
// program's own segment. The code keeps r12, r13 and r14 in BX, CX and DX,
// r9 and r10 in DI and SI: FROM_HOMES and TO_HOMES (homes.h) move them there
// from their homes in the translation and back.

        .code16
        .arch   i8086
#include "homes.h"

// void dos_write(uint16_t handle, const char* bytes, uint16_t count): INT 21h
// function 40h, what it returns not examined
        .section .text.dos_write, "ax"
        .globl  dos_write
dos_write:
        FROM_HOMES
        xchg    %cx, %dx                // CX the count, DX the bytes
        mov     $0x40, %ah
        int     $0x21
        RET_TO_HOMES

// uint16_t dos_device_info(uint16_t handle): INT 21h function 4400h; 0 when
// DOS refuses the call
        .section .text.dos_device_info, "ax"
        .globl  dos_device_info
dos_device_info:
        FROM_HOMES
        mov     $0x4400, %ax
        int     $0x21
        jnc     1f
        xor     %dx, %dx
1:      mov     %dx, %bx
        RET_TO_HOMES

// uint8_t dos_major_version(): INT 21h function 30h
        .section .text.dos_major_version, "ax"
        .globl  dos_major_version
dos_major_version:
        FROM_HOMES
        mov     $0x3000, %ax
        int     $0x21
        mov     %al, %bl
        mov     $0, %bh
        RET_TO_HOMES

// uint8_t far_byte(uint16_t segment, uint16_t offset)
        .section .text.far_byte, "ax"
        .globl  far_byte
far_byte:
        FROM_HOMES
        push    %ds
        mov     %bx, %ds
        mov     %cx, %bx
        mov     (%bx), %bl
        pop     %ds
        mov     $0, %bh
        RET_TO_HOMES

// uint16_t far_word(uint16_t segment, uint16_t offset)
        .section .text.far_word, "ax"
        .globl  far_word
far_word:
        FROM_HOMES
        push    %ds
        mov     %bx, %ds
        mov     %cx, %bx
        mov     (%bx), %bx
        pop     %ds
        RET_TO_HOMES

// void port_out(uint16_t port, uint8_t value)
        .section .text.port_out, "ax"
        .globl  port_out
port_out:
        FROM_HOMES
        mov     %bx, %dx
        mov     %cl, %al
        out     %al, %dx
        RET_TO_HOMES

// uint8_t port_in(uint16_t port)
        .section .text.port_in, "ax"
        .globl  port_in
port_in:
        FROM_HOMES
        mov     %bx, %dx
        in      %dx, %al
        mov     %al, %bl
        mov     $0, %bh
        RET_TO_HOMES

        .section .note.GNU-stack, "", @progbits
