// RUNTAIL PROGRAM FILE: runs PROGRAM through INT 21h function 4Bh with the
// command tail that FILE holds byte for byte, as PSP:80h onward: its length
// byte, then up to 127 bytes of tail, CR or none. So a test gives a program
// exactly what a shell could: a tail glued to the name, the full 127
// characters without CR, a length byte that CR does not follow. Ends with the
// program's exit status; with 255 and a message when it cannot run it.
        .code16
        .arch   i8086, nojumps
        .section .text.start, "ax"
        .globl  _start
_start:
        // a stack of our own inside the image, then the memory past it freed for the program
        mov     $stack_top, %sp
        mov     $image_end + 15, %bx
        mov     $4, %cl
        shr     %cl, %bx
        mov     $0x4A, %ah
        int     $0x21
        mov     $no_memory, %dx
        mov     $no_memory_end - no_memory, %cx
        jc      fail

        mov     $0x81, %si
        mov     $program, %di
        call    copy_word
        mov     $tail_file, %di
        call    copy_word
        mov     $usage, %dx
        mov     $usage_end - usage, %cx
        jc      fail

        // the whole file, at most 128 bytes, is the tail block
        mov     $0x3D00, %ax
        mov     $tail_file, %dx
        int     $0x21
        mov     $no_file, %dx
        mov     $no_file_end - no_file, %cx
        jc      fail
        mov     %ax, %bx
        mov     $0x3F, %ah
        mov     $128, %cx
        mov     $tail_block, %dx
        int     $0x21
        mov     $no_file, %dx
        mov     $no_file_end - no_file, %cx
        jc      fail
        mov     $0x3E, %ah
        int     $0x21

        mov     %cs, %ax
        mov     %ax, parameters + 4
        mov     %ax, parameters + 8
        mov     %ax, parameters + 12
        mov     %sp, saved_sp
        mov     $0x4B00, %ax
        mov     $program, %dx
        mov     $parameters, %bx
        int     $0x21
        // DOS 2 keeps no register but CS and IP across the call
        cli
        mov     %cs, %bx
        mov     %bx, %ss
        mov     %cs:saved_sp, %sp
        sti
        mov     %bx, %ds
        mov     %bx, %es
        cld
        mov     $no_exec, %dx
        mov     $no_exec_end - no_exec, %cx
        jc      fail
        mov     $0x4D, %ah
        int     $0x21
        mov     $0x4C, %ah
        int     $0x21

// Writes the CX bytes at DX and ends with exit status 255.
fail:
        mov     $0xFF, %al
        jmp     write_and_exit

#include "tail.inc"

usage:
        .ascii  "usage: RUNTAIL PROGRAM FILE (FILE: the tail's length byte, then the tail)\r\n"
usage_end:
no_memory:
        .ascii  "RUNTAIL: DOS did not free the memory for the program\r\n"
no_memory_end:
no_file:
        .ascii  "RUNTAIL: cannot read the tail file\r\n"
no_file_end:
no_exec:
        .ascii  "RUNTAIL: DOS could not run the program\r\n"
no_exec_end:

        .balign 2
// INT 21h function 4Bh's block: the environment (0: a copy of ours), the
// tail, and the two FCBs, which are our own PSP's; segments filled in at run time
parameters:
        .word   0
        .word   tail_block, 0
        .word   0x5C, 0
        .word   0x6C, 0
saved_sp:
        .word   0
// the 128 bytes of PSP:80h for the program, zero past what the file holds
tail_block:
        .fill   128, 1, 0
program:
        .fill   128, 1, 0
tail_file:
        .fill   128, 1, 0
        .balign 2
        .fill   512, 1, 0
stack_top:
image_end:

        .section .note.GNU-stack, "", @progbits
