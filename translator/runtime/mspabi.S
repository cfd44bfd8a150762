// placeholder: the MSP430 helper routines SILOSET.COM calls
        .code16
        .arch   i8086
        .section .text.__mspabi_mpyi, "ax"
        .globl  __mspabi_mpyi
__mspabi_mpyi:
        mov     %bx, %ax
        mul     %cx
        mov     %ax, %bx
        ret
        .section .text.__mspabi_divu, "ax"
        .globl  __mspabi_divu
__mspabi_divu:
        test    %cx, %cx
        jz      1f
        xor     %dx, %dx
        mov     %bx, %ax
        div     %cx
        mov     %ax, %bx
        ret
1:      mov     $-1, %bx
        ret
        .section .text.__mspabi_remu, "ax"
        .globl  __mspabi_remu
__mspabi_remu:
        test    %cx, %cx
        jz      1f
        xor     %dx, %dx
        mov     %bx, %ax
        div     %cx
        mov     %dx, %bx
1:      ret
        .section .text.__mspabi_mpyl, "ax"
        .globl  __mspabi_mpyl
__mspabi_mpyl:
        push    %si
        mov     %dx, %si
        mov     %bx, %ax
        mul     __msp_r15
        mov     %ax, %bp
        mov     %cx, %ax
        mul     %si
        add     %ax, %bp
        mov     %bx, %ax
        mul     %si
        add     %bp, %dx
        mov     %ax, %bx
        mov     %dx, %cx
        pop     %si
        ret
        .section .note.GNU-stack, "", @progbits
