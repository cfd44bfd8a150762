// Entry of SILOSET.COM. DOS starts a .COM program at 0100h with CS, DS, ES
// and SS all its own segment and SP at the top of the memory it was given.
// Everything up to cpu_is_386 must run on an 8086: it decides whether the
// 32-bit code that the compiler made for the rest can run at all.

        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        // An 8086 or 80186 keeps FLAGS bits 12-15 set; an 80286 in real
        // mode keeps them clear; only an 80386 or later lets them change.
        pushf
        pop     %ax
        mov     %ax, %cx
        and     $0x0FFF, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xF000, %ax
        cmp     $0xF000, %ax
        je      old_cpu
        mov     %cx, %ax
        or      $0xF000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        push    %cx
        popf
        test    $0xF000, %ax
        jnz     cpu_is_386
old_cpu:
        mov     $cpu_message, %dx
        mov     $cpu_message_end - cpu_message, %cx
fail:
        mov     $0x40, %ah
        mov     $1, %bx
        int     $0x21
        mov     $0x4C01, %ax
        int     $0x21

        .globl  cpu_is_386
cpu_is_386:
        cld
        // the bss and a stack for the deepest call must fit below SP
        cmp     $_end + stack_reserve, %sp
        jae     memory_ok
        mov     $memory_message, %dx
        mov     $memory_message_end - memory_message, %cx
        jmp     fail
memory_ok:
        // the compiler's code addresses the stack through all of ESP
        movzwl  %sp, %esp
        mov     $__bss_start, %di
        mov     $__bss_size, %cx
        xor     %al, %al
        rep stosb
        calll   dos_main
        mov     $0x4C, %ah
        int     $0x21

        .equ    stack_reserve, 1024

        .section .rodata.start, "a"
cpu_message:
        .ascii  "SILOSET needs an 80386 or later processor.\r\n"
cpu_message_end:
memory_message:
        .ascii  "SILOSET needs more free memory.\r\n"
memory_message_end:

        .section .note.GNU-stack, "", @progbits
