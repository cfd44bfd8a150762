// TRACE [/Shhhh] [/D] [/Ahhhh] [/X] [/Oname] PROGRAM [TAIL]: runs the .COM program PROGRAM
// with the command tail TAIL one instruction at a time (the trap flag), then
// prints what it did, in order, one event a line:
//   @dos XX          an INT 21h call, function XX; 44h shows AX and BX
//                    (the subfunction, the handle), 4Ch AX (the status)
//   @write HHHH      a write (function 40h) to handle HHHH, then its bytes,
//                    those of writes in a row to the same handle together
//   @in PPPP VV      an in instruction: its port and the value it read
//   @out PPPP VV     an out instruction: its port and the value it wrote
// So a test sees what DOS cannot show: every port the program touches, and
// whether its text went out before or after it touched them.
//   /Shhhh  starts it with SP at hhhh, as DOS starts a .COM program in a block
//           of hhhh + 2 bytes, and cuts its block to the paragraphs those take;
//           after it ends, "@wrote above its stack" if any byte from hhhh + 2
//           to the end of its 64 KB changed
//   /D      starts it with the direction flag set, as a careless parent may leave it
//   /Ahhhh  starts it with AX hhhh, as DOS does with 0FFh in AL (AH) when the
//           drive letter of its first (second) argument names no drive
//   /X      leaves changed what DOS leaves undefined: every status bit but CF
//           after each INT 21h call (SF, ZF, AF and PF turned over, OF not),
//           and AX after function 4400h (0A5A5h, from the instruction after
//           the one that follows the INT on)
// Either way the memory between the program's image and its stack holds 0A5h,
// as an earlier program may have left it, not the zeros of a fresh machine.
//   /Oname  its standard output is the file or device name (CON, NUL), not TRACE's
// Ends with the program's exit status; with 255 and a message when it cannot
// run it. The instruction right after an INT goes by unseen, as the processor
// traps again only after it; no in or out of SILOSET.COM follows an INT.
        .code16
        .arch   i8086
        .section .text.start, "ax"
        .globl  _start
_start:
        // a stack of our own, then the memory past the image given back to DOS
        mov     $stack_top, %sp
        mov     %cs, own_psp
        movb    $0, output_name
        mov     $_end + 15, %bx
        mov     $4, %cl
        shr     %cl, %bx
        mov     $0x4A, %ah
        int     $0x21
        mov     $no_memory, %dx
        jc      fail

        mov     $0x81, %si
options:
        call    skip_blanks
        cmpb    $'/', (%si)
        jne     program_name
        inc     %si
        lodsb
        or      $0x20, %al
        cmp     $'s', %al
        je      option_stack
        cmp     $'d', %al
        je      option_direction
        cmp     $'o', %al
        je      option_output
        cmp     $'a', %al
        je      option_ax
        cmp     $'x', %al
        je      option_undefined
        jmp     usage
option_ax:
        call    parse_hex
        jc      usage
        mov     %dx, given_ax
        movb    $1, ax_given
        jmp     options
option_undefined:
        movb    $1, undefined_changed
        jmp     options
option_stack:
        call    parse_hex
        jc      usage
        test    $1, %dl
        jnz     usage                   // DOS gives every program an even SP
        cmp     $0xF000, %dx
        jae     usage                   // room for the guard past the block
        mov     %dx, start_sp
        movb    $1, stack_given
        jmp     options
option_direction:
        orw     $0x0400, start_flags
        jmp     options
option_output:
        mov     $output_name, %di
        call    copy_word
        jc      usage
        jmp     options

program_name:
        mov     $program, %di
        call    copy_word
        jc      usage
        // the rest of the line, from the blank after the name, is the program's tail
        mov     $tail_block + 1, %di
        xor     %cx, %cx
1:      lodsb
        stosb
        cmp     $'\r', %al
        je      2f
        inc     %cx
        cmp     $126, %cx
        jbe     1b
        mov     $'\r', %al
        stosb
2:      mov     %cl, tail_block

        // standard output for the program: TRACE's own, or the file or device named
        cmpb    $0, output_name
        je      load
        mov     $0x45, %ah
        mov     $1, %bx
        int     $0x21
        mov     $no_output, %dx
        jc      fail
        mov     %ax, saved_output
        mov     $0x3C, %ah
        xor     %cx, %cx
        mov     $output_name, %dx
        int     $0x21
        mov     $no_output, %dx
        jc      fail
        mov     %ax, %bx
        mov     $0x46, %ah
        mov     $1, %cx
        int     $0x21
        mov     $no_output, %dx
        jc      fail
        mov     $0x3E, %ah
        int     $0x21

load:
        // INT 21h function 4B01h: load the program, start nothing
        mov     %cs, %ax
        mov     %ax, parameters + 4
        mov     %ax, parameters + 8
        mov     %ax, parameters + 12
        mov     %sp, saved_sp
        mov     $0x4B01, %ax
        mov     $program, %dx
        mov     $parameters, %bx
        int     $0x21
        cli
        mov     %cs, %bx
        mov     %bx, %ss
        mov     %cs:saved_sp, %sp
        sti
        mov     %bx, %ds
        mov     %bx, %es
        cld
        mov     $no_exec, %dx
        jc      fail

        // a .COM program's CS is its PSP; DOS ends it by the address at PSP:0Ah
        mov     parameters + 20, %ax
        mov     %ax, child_psp
        mov     %ax, %es
        movw    $ended, %es:0x0A
        mov     %cs, %es:0x0C
        // the word at the stack DOS made is the AX the program starts with
        les     parameters + 14, %bx
        mov     %es:(%bx), %ax
        cmpb    $0, ax_given
        je      1f
        mov     given_ax, %ax
1:      mov     %ax, start_ax
        add     $2, %bx
        cmpb    $0, stack_given
        jne     cut_block
        mov     %bx, start_sp
        jmp     trap_vector

cut_block:
        // the program's block: the paragraphs that SP + 2 bytes take
        mov     start_sp, %ax
        add     $17, %ax
        rcr     %ax
        mov     $3, %cl
        shr     %cl, %ax
        mov     %ax, block_paragraphs
        mov     %ax, %bx
        mov     child_psp, %es
        mov     $0x4A, %ah
        int     $0x21
        mov     $no_block, %dx
        jc      fail
        mov     block_paragraphs, %ax
        add     child_psp, %ax
        mov     %ax, %es:2              // PSP:02h, the segment past the program's memory
        // the rest of its 64 KB, past the block's MCB, is ours, owned by us
        mov     $0x50, %ah
        mov     own_psp, %bx
        int     $0x21
        mov     $0x1000 - 1, %bx
        sub     block_paragraphs, %bx
        mov     %bx, guard_paragraphs
        mov     $0x48, %ah
        int     $0x21
        mov     $no_block, %dx
        jc      fail
        mov     %ax, guard_segment
        sub     child_psp, %ax
        dec     %ax
        cmp     block_paragraphs, %ax
        jne     fail
        mov     $0x50, %ah
        mov     child_psp, %bx
        int     $0x21
        // the guard: the pattern from SP + 2 to the block's end, and in our block
        mov     child_psp, %es
        mov     start_sp, %di
        movw    $0, %es:(%di)           // DOS's word at the top: a RET there ends the program
        add     $2, %di
        call    block_tail
        rep stosb
        mov     guard_segment, %es
        xor     %di, %di
        call    guard_length
        rep stosb
        // the guard's own MCB, as it must stay
        mov     guard_segment, %ax
        dec     %ax
        mov     %ax, %ds
        xor     %si, %si
        mov     %cs, %ax
        mov     %ax, %es
        mov     $guard_mcb, %di
        mov     $16, %cx
        rep movsb
        mov     %cs, %ax
        mov     %ax, %ds

trap_vector:
        // the memory past the image as an earlier program may leave it, not zero
        mov     $0x3D00, %ax
        mov     $program, %dx
        int     $0x21
        mov     $no_exec, %dx
        jc      fail
        mov     %ax, %bx
        mov     $0x4202, %ax
        xor     %cx, %cx
        xor     %dx, %dx
        int     $0x21
        push    %ax
        mov     $0x3E, %ah
        int     $0x21
        pop     %di
        add     $0x100, %di
        mov     start_sp, %cx
        sub     %di, %cx
        mov     child_psp, %es
        mov     $0xA5, %al
        rep stosb
        mov     %cs, %ax
        mov     %ax, %es

        mov     $0x3501, %ax
        int     $0x21
        mov     %bx, old_trap
        mov     %es, old_trap + 2
        mov     $0x2501, %ax
        mov     $trap, %dx
        int     $0x21

        // into the program, its trap flag set: SS, DS and ES its PSP, AX as DOS gave it
        mov     child_psp, %ax
        mov     %ax, child_cs
        mov     start_ax, %bx
        mov     start_flags, %cx
        mov     %sp, saved_sp
        cli
        mov     %ax, %ss
        mov     %cs:start_sp, %sp
        push    %cx
        push    %ax
        push    %cs:parameters + 18
        mov     %ax, %ds
        mov     %ax, %es
        mov     %bx, %ax
        iret

// DOS comes back here when the program ends, with no register but CS as we left it
ended:
        cli
        mov     %cs, %ax
        mov     %ax, %ss
        mov     %cs:saved_sp, %sp
        sti
        mov     %ax, %ds
        mov     %ax, %es
        cld
        mov     $0x4D, %ah
        int     $0x21
        mov     %al, exit_status
        push    %ds
        lds     old_trap, %dx
        mov     $0x2501, %ax
        int     $0x21
        pop     %ds
        cmpb    $0, output_name
        je      1f
        mov     $0x46, %ah
        mov     saved_output, %bx
        mov     $1, %cx
        int     $0x21
        mov     $0x3E, %ah
        int     $0x21
1:      cmpb    $0, stack_given
        je      report
        call    check_guard
report:
        call    start_event
        mov     $0x40, %ah
        mov     $1, %bx
        mov     log_end, %cx
        mov     $log, %dx
        sub     %dx, %cx
        int     $0x21
        mov     exit_status, %al
        mov     $0x4C, %ah
        int     $0x21

// CX = the bytes from DI to the end of the program's block, AL the guard's pattern
block_tail:
        mov     block_paragraphs, %ax
        mov     $4, %cl
        shl     %cl, %ax
        mov     %ax, %cx
        sub     %di, %cx
        mov     $0xA5, %al
        ret

// CX = the guard block's bytes, AL the guard's pattern
guard_length:
        mov     $4, %cl
        mov     guard_paragraphs, %ax
        shl     %cl, %ax
        mov     %ax, %cx
        mov     $0xA5, %al
        ret

// Logs "@wrote above its stack" when the guard or its MCB changed.
check_guard:
        mov     child_psp, %es
        mov     start_sp, %di
        add     $2, %di
        call    block_tail
        repe scasb
        jne     1f
        mov     guard_segment, %es
        xor     %di, %di
        call    guard_length
        repe scasb
        jne     1f
        mov     guard_segment, %ax
        dec     %ax
        mov     %ax, %es
        xor     %di, %di
        mov     $guard_mcb, %si
        mov     $16, %cx
        repe cmpsb
        jne     1f
        mov     %cs, %ax
        mov     %ax, %es
        ret
1:      mov     %cs, %ax
        mov     %ax, %es
        mov     $above_stack, %si
        jmp     log_event

// The trap: the program's registers kept, our own stack and segments, the
// instruction at the program's CS:IP looked at before it runs.
trap:
        mov     %ax, %cs:reg_ax
        mov     %ss, %cs:prog_ss
        mov     %sp, %cs:prog_sp
        mov     %cs, %ax
        mov     %ax, %ss
        mov     $trap_stack_top, %sp
        mov     %bx, %cs:reg_bx
        mov     %cx, %cs:reg_cx
        mov     %dx, %cs:reg_dx
        mov     %si, %cs:reg_si
        mov     %di, %cs:reg_di
        mov     %ds, %cs:reg_ds
        mov     %es, %cs:reg_es
        mov     %ax, %ds
        mov     %ax, %es
        cld
        les     prog_sp, %bx            // prog_ss follows prog_sp: ES:BX the frame
        mov     %es:(%bx), %si          // the program's IP
        mov     %es:2(%bx), %ax         // and CS: DOS's and the BIOS's code is not looked at
        cmp     child_cs, %ax
        jne     trap_end
        mov     %ax, %es
        cmpb    $0, pending_ax
        je      1f
        movw    $0xA5A5, reg_ax         // what function 4400h leaves in AX, undefined
        movb    $0, pending_ax
1:      cmpb    $0, pending_in
        je      1f
        call    log_in
1:      mov     %es:(%si), %ax          // the opcode in AL, the byte after it in AH
        mov     %cs, %bx
        mov     %bx, %es
        cmp     $0xCD, %al
        je      trap_int
        mov     %al, %bl
        and     $0xF4, %bl
        cmp     $0xE4, %bl
        jne     trap_end                // E4h-E7h and ECh-EFh are in and out
        mov     %ah, %bl
        xor     %bh, %bh
        test    $0x08, %al
        jz      2f
        mov     reg_dx, %bx             // ECh-EFh: the port in DX
2:      mov     %al, %ah
        and     $1, %ah                 // word or byte
        inc     %ah
        test    $0x02, %al
        jnz     trap_out
        mov     %bx, pending_port
        mov     %ah, pending_in
        jmp     trap_end
trap_out:
        mov     %ah, %ch
        mov     $out_text, %si
        call    log_event
        mov     %bx, %ax
        call    log_word
        call    log_blank
        mov     reg_ax, %ax
        call    log_value
        jmp     trap_end
trap_int:
        cmp     $0x21, %ah
        jne     trap_end
        call    log_dos
        cmpb    $0, undefined_changed
        je      trap_end
        // the flags the INT saves and DOS gives back, CF its only answer among them
        les     prog_sp, %bx
        xorw    $0x00D4, %es:4(%bx)
        cmpw    $0x4400, reg_ax
        jne     trap_end
        movb    $1, pending_ax
trap_end:
        mov     reg_es, %es
        mov     reg_ds, %ds
        mov     %cs:reg_di, %di
        mov     %cs:reg_si, %si
        mov     %cs:reg_dx, %dx
        mov     %cs:reg_cx, %cx
        mov     %cs:reg_bx, %bx
        mov     %cs:prog_ss, %ss
        mov     %cs:prog_sp, %sp
        mov     %cs:reg_ax, %ax
        iret

// "@in PPPP VV" for the in before this instruction, the value now in AL or AX.
log_in:
        push    %si
        push    %es
        mov     %cs, %ax
        mov     %ax, %es
        mov     $in_text, %si
        call    log_event
        mov     pending_port, %ax
        call    log_word
        call    log_blank
        mov     pending_in, %ch
        mov     reg_ax, %ax
        call    log_value
        movb    $0, pending_in
        pop     %es
        pop     %si
        ret

// An INT 21h call: a write's bytes, or the function.
log_dos:
        mov     reg_ax, %ax
        cmp     $0x40, %ah
        jne     1f
        mov     reg_bx, %ax
        inc     %ax
        cmp     last_write, %ax
        je      2f
        mov     $write_text, %si
        call    log_event
        mov     reg_bx, %ax
        call    log_word
        call    log_line_end
        mov     reg_bx, %ax
        inc     %ax
        mov     %ax, last_write
2:      // the bytes, as many as the log has room for
        mov     $log_limit, %cx
        sub     log_end, %cx
        cmp     reg_cx, %cx
        jbe     3f
        mov     reg_cx, %cx
3:      mov     log_end, %di
        mov     reg_dx, %si
        mov     reg_ds, %ds
        rep movsb
        mov     %cs, %ax
        mov     %ax, %ds
        mov     %di, log_end
        ret
1:      mov     $dos_text, %si
        call    log_event
        mov     reg_ax, %ax
        cmp     $0x44, %ah
        je      4f
        cmp     $0x4C, %ah
        je      5f
        mov     %ah, %al
        jmp     log_byte_hex
4:      call    log_word
        call    log_blank
        mov     reg_bx, %ax
5:      jmp     log_word

// Starts an event on a line of its own, with the text at SI; any write before has ended.
log_event:
        movw    $0, last_write
        call    start_event
1:      lodsb
        or      %al, %al
        jz      2f
        call    log_char
        jmp     1b
2:      ret

// A line end unless the log is empty or at the start of a line.
start_event:
        mov     log_end, %di
        cmp     $log, %di
        je      1f
        cmpb    $'\n', -1(%di)
        je      1f
log_line_end:
        mov     $'\r', %al
        call    log_char
        mov     $'\n', %al
        jmp     log_char
1:      ret

log_blank:
        mov     $' ', %al
        // fall through
log_char:
        mov     log_end, %di
        cmp     $log_limit, %di
        jae     1f
        stosb
        mov     %di, log_end
1:      ret

// AX as four hex digits; AL as two; the value in AX or AL as CH (2 or 1) says.
log_value:
        cmp     $1, %ch
        je      log_byte_hex
log_word:
        push    %ax
        mov     %ah, %al
        call    log_byte_hex
        pop     %ax
log_byte_hex:
        push    %ax
        mov     $4, %cl
        shr     %cl, %al
        call    log_digit
        pop     %ax
log_digit:
        and     $0x0F, %al
        add     $'0', %al
        cmp     $'9', %al
        jbe     log_char
        add     $'A' - '9' - 1, %al
        jmp     log_char

usage:
        mov     $usage_text, %dx
// Writes the text at DX, ended by $, and ends with exit status 255.
fail:
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4CFF, %ax
        int     $0x21

#include "tail.inc"

usage_text:
        .ascii  "usage: TRACE [/Shhhh] [/D] [/Ahhhh] [/X] [/Oname] PROGRAM [TAIL]\r\n$"
no_memory:
        .ascii  "TRACE: DOS did not free the memory for the program\r\n$"
no_output:
        .ascii  "TRACE: cannot make that the program's standard output\r\n$"
no_exec:
        .ascii  "TRACE: DOS could not load the program\r\n$"
no_block:
        .ascii  "TRACE: cannot cut the program's memory as asked\r\n$"
dos_text:
        .asciz  "@dos "
write_text:
        .asciz  "@write "
in_text:
        .asciz  "@in "
out_text:
        .asciz  "@out "
above_stack:
        .asciz  "@wrote above its stack"

        .balign 2
// INT 21h function 4B01h's block: the environment (0: a copy of ours), the
// tail, the two FCBs (our own PSP's), then what DOS fills in: SS:SP and CS:IP
parameters:
        .word   0
        .word   tail_block, 0
        .word   0x5C, 0
        .word   0x6C, 0
        .word   0, 0
        .word   0, 0
// the trap flag and interrupts on, the direction flag as /D says
start_flags:
        .word   0x0302
log_end:
        .word   log
last_write:
        .word   0                       // the handle of the write just logged, plus 1; 0 after any other event
stack_given:
        .byte   0
pending_in:
        .byte   0                       // 1 or 2 (byte or word) when the last instruction was an in
ax_given:
        .byte   0
undefined_changed:
        .byte   0                       // 1 under /X
pending_ax:
        .byte   0                       // 1 from a function 4400h until the next trap in the program

        .section .bss
        .balign 2
own_psp:        .skip 2
child_psp:      .skip 2
child_cs:       .skip 2
start_sp:       .skip 2
start_ax:       .skip 2
given_ax:       .skip 2
saved_sp:       .skip 2
saved_output:   .skip 2
old_trap:       .skip 4
block_paragraphs: .skip 2
guard_paragraphs: .skip 2
guard_segment:  .skip 2
pending_port:   .skip 2
prog_sp:        .skip 2
prog_ss:        .skip 2
reg_ax:         .skip 2
reg_bx:         .skip 2
reg_cx:         .skip 2
reg_dx:         .skip 2
reg_si:         .skip 2
reg_di:         .skip 2
reg_ds:         .skip 2
reg_es:         .skip 2
exit_status:    .skip 1
                .skip 1
guard_mcb:      .skip 16
output_name:    .skip 128
program:        .skip 128
tail_block:     .skip 128
                .skip 256
trap_stack_top:
                .skip 512
stack_top:
log:            .skip 24576
log_limit:

        .section .note.GNU-stack, "", @progbits
