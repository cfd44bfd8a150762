// What C++ cannot say on DOS: the INT 21h calls, bytes and words of other
// segments, and the port instructions. Each is called as the translated
// code calls a function: arguments in r12, r13, r14 (BX, CX, DX), the result
// in r12 (BX); r11 to r15, AX and BP may change, nothing else (SI and DI
// hold r10 and r9). DS, ES and SS stay the program's own segment.

        .code16
        .arch   i8086

// void dos_write(uint16_t handle, const char* bytes, uint16_t count): INT 21h
// function 40h, what it returns not examined
        .section .text.dos_write, "ax"
        .globl  dos_write
dos_write:
        xchg    %cx, %dx                // CX the count, DX the bytes
        mov     $0x40, %ah
        int     $0x21
        ret

// uint16_t dos_device_info(uint16_t handle): INT 21h function 4400h; 0 when
// DOS refuses the call
        .section .text.dos_device_info, "ax"
        .globl  dos_device_info
dos_device_info:
        mov     $0x4400, %ax
        int     $0x21
        jnc     1f
        xor     %dx, %dx
1:      mov     %dx, %bx
        ret

// uint8_t dos_major_version(): INT 21h function 30h
        .section .text.dos_major_version, "ax"
        .globl  dos_major_version
dos_major_version:
        mov     $0x3000, %ax
        int     $0x21
        mov     %al, %bl
        mov     $0, %bh
        ret

// uint8_t far_byte(uint16_t segment, uint16_t offset)
        .section .text.far_byte, "ax"
        .globl  far_byte
far_byte:
        push    %ds
        mov     %bx, %ds
        mov     %cx, %bx
        mov     (%bx), %bl
        pop     %ds
        mov     $0, %bh
        ret

// uint16_t far_word(uint16_t segment, uint16_t offset)
        .section .text.far_word, "ax"
        .globl  far_word
far_word:
        push    %ds
        mov     %bx, %ds
        mov     %cx, %bx
        mov     (%bx), %bx
        pop     %ds
        ret

// void port_out(uint16_t port, uint8_t value)
        .section .text.port_out, "ax"
        .globl  port_out
port_out:
        mov     %bx, %dx
        mov     %cl, %al
        out     %al, %dx
        ret

// uint8_t port_in(uint16_t port)
        .section .text.port_in, "ax"
        .globl  port_in
port_in:
        mov     %bx, %dx
        in      %dx, %al
        mov     %al, %bl
        mov     $0, %bh
        ret

        .section .note.GNU-stack, "", @progbits
