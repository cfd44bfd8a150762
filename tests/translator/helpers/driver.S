// HELPERS.COM: calls each routine of translator/runtime/mspabi.S on every
// case of CASES.BIN (cases.py) and compares what it gives with what exact
// arithmetic gives, and the registers the routine must keep with what they
// held. Prints a line per routine, its cases and the CRC of all its results;
// before it, each failing case (the first four of a routine): its operands,
// what the routine gave, what it should have, and every kept register or
// word it changed. Exit status 0 when every case passes, 1 when not, 2 when
// the cases cannot be read.
//
// Memory: the program, its data and its stack lie below arena_lo (table.s),
// the memory routines' buffers above it, up to FFFFh.
        .code16
        .arch   i8086, nojumps
#include "homes.h"

        // the registers in memory that a helper must keep, beside those it may change
        .comm   __msp_r4, 2, 2
        .comm   __msp_r5, 2, 2
        .comm   __msp_r6, 2, 2
        .comm   __msp_r7, 2, 2
        .comm   __msp_r8, 2, 2
        .comm   __msp_r11, 2, 2
        .comm   __msp_r15, 2, 2

        .globl  kind_w16, kind_w32, kind_shift32, kind_mulo32, kind_builtin64, kind_mulo64
        .globl  kind_shift64, kind_memory

        .set    MAX_PRINTED, 4          // failing cases shown per routine
        .set    BUFFER, 4096            // read from CASES.BIN at a time
        .set    STACK, 2048

        .section .text.start, "ax"
        .globl  _start
_start:
        cld
        mov     $stack_top, %sp
        mov     %cs, cs_word
        mov     2, %ax                  // the PSP's end of memory: 64 KB for the buffers up to FFFFh
        mov     %cs, %bx
        sub     %bx, %ax
        cmp     $0x1000, %ax
        jb      1f
        mov     $_end, %ax
        cmp     $arena_lo, %ax
        jbe     2f
1:      jmp     no_room
2:      mov     $0x3D00, %ax            // open CASES.BIN to read
        mov     $file_name, %dx
        int     $0x21
        jnc     3f
        jmp     no_file
3:      mov     %ax, handle
        movw    $routines, entry

next_routine:
        mov     entry, %si
        cmp     $routines_end, %si
        jb      1f
        jmp     all_done
1:      lodsw
        mov     %ax, r_name
        lodsw
        mov     %ax, target
        lodsw
        mov     %ax, stub
        lodsw
        mov     %ax, r_count
        mov     %si, layout_in
        call    sum_widths
        mov     %ax, in_words
        mov     %si, layout_out
        call    sum_widths
        mov     %ax, out_words
        mov     %si, entry
        xor     %ax, %ax
        mov     %ax, crc
        mov     %ax, case_no
        mov     %ax, failed_here

next_case:
        mov     case_no, %ax
        cmp     r_count, %ax
        jae     routine_done
        mov     $in_buf, %di
        mov     in_words, %cx
        shl     %cx
        call    fetch
        mov     $want_buf, %di
        mov     out_words, %cx
        shl     %cx
        call    fetch
        call    make_sentinels
        call    *stub
        mov     $got_buf, %si
        mov     out_words, %cx
        shl     %cx
        mov     crc, %dx
        call    crc_block
        mov     %dx, crc
        call    check
        incw    case_no
        jmp     next_case

routine_done:
        mov     r_name, %si
        call    put_string
        mov     $s_cases, %si
        call    put_string
        mov     r_count, %ax
        call    put_decimal
        mov     $s_crc, %si
        call    put_string
        mov     crc, %ax
        call    put_hex
        cmpw    $0, failed_here
        je      1f
        mov     $s_comma, %si
        call    put_string
        mov     failed_here, %ax
        call    put_decimal
        mov     $s_failed, %si
        call    put_string
1:      call    end_line
        incw    routine_count
        jmp     next_routine

all_done:
        mov     buf_pos, %ax            // every byte of CASES.BIN read, and no more there
        cmp     buf_end, %ax
        jne     too_long
        mov     $0x3F00, %ax
        mov     handle, %bx
        mov     $1, %cx
        mov     $buffer, %dx
        int     $0x21
        jc      read_error
        test    %ax, %ax
        jnz     too_long
        mov     $s_total, %si
        call    put_string
        mov     routine_count, %ax
        call    put_decimal
        mov     $s_routines, %si
        call    put_string
        mov     failed_total, %ax
        call    put_decimal
        mov     $s_failed, %si
        call    put_string
        call    end_line
        mov     $0x4C00, %ax
        cmpw    $0, failed_total
        je      1f
        inc     %ax
1:      int     $0x21

no_room:
        mov     $s_no_room, %si
        jmp     stop
no_file:
        mov     $s_no_file, %si
        jmp     stop
read_error:
        mov     $s_read_error, %si
        jmp     stop
too_short:
        mov     $s_too_short, %si
        jmp     stop
too_long:
        mov     $s_too_long, %si
stop:   call    put_string
        call    end_line
        mov     $0x4C02, %ax
        int     $0x21

// AX = the sum of the bytes at SI up to a 0; SI after the 0
sum_widths:
        xor     %ax, %ax
        xor     %dx, %dx
1:      mov     (%si), %dl
        inc     %si
        add     %dx, %ax
        test    %dl, %dl
        jnz     1b
        ret

// Copies CX bytes of CASES.BIN to DI, BUFFER bytes read at a time; the
// program stops when the file ends before them.
fetch:
1:      jcxz    3f
        mov     buf_pos, %si
        mov     buf_end, %ax
        sub     %si, %ax
        jnz     2f
        push    %cx
        push    %di
        mov     $0x3F00, %ax
        mov     handle, %bx
        mov     $BUFFER, %cx
        mov     $buffer, %dx
        int     $0x21
        jc      read_error
        test    %ax, %ax
        jz      too_short
        movw    $buffer, buf_pos
        add     $buffer, %ax
        mov     %ax, buf_end
        pop     %di
        pop     %cx
        jmp     1b
2:      cmp     %cx, %ax
        jbe     4f
        mov     %cx, %ax
4:      sub     %ax, %cx
        xchg    %ax, %cx
        rep movsb
        mov     %si, buf_pos
        mov     %ax, %cx
        jmp     1b
3:      ret

// DX = the CRC-16 of DX and the CX bytes at SI: polynomial 1021h, the highest
// bit first (Python's binascii.crc_hqx)
crc_block:
        jcxz    3f
1:      lodsb
        xor     %al, %dh
        mov     $8, %ah
2:      shl     %dx
        jnc     4f
        xor     $0x1021, %dx
4:      dec     %ah
        jnz     2b
        loop    1b
3:      ret

// The words that the routine must keep, each case other ones: the
// registers, the word above the return address and the words on either
// side of *overflow, all different, so that a word copied to another shows.
make_sentinels:
        mov     case_no, %ax
        mov     $0x6F35, %dx
        mul     %dx
        add     target, %ax
        mov     $keep_first, %di
        mov     $(keep_last - keep_first) / 2, %cx
1:      stosw
        add     $0x1111, %ax
        loop    1b
        movb    $0, r11_kept
        ret

// The kept registers and words from their sentinels; *overflow not written
load_kept:
        mov     keep_r4, %ax
        mov     %ax, __msp_r4
        mov     keep_r5, %ax
        mov     %ax, __msp_r5
        mov     keep_r6, %ax
        mov     %ax, __msp_r6
        mov     keep_r7, %ax
        mov     %ax, __msp_r7
        mov     keep_r8, %ax
        mov     %ax, __msp_r8
        mov     keep_r11, %ax
        mov     %ax, __msp_r11
        mov     keep_lo, %ax
        mov     %ax, ov_area
        mov     keep_hi, %ax
        mov     %ax, ov_area + 4
        not     %ax
        or      $0x0100, %ax            // neither 0 nor 1
        mov     %ax, ov_area + 2
        mov     keep_si, %si
        mov     keep_di, %di
        ret

// Calls the routine with AX and BP holding nothing it may count on and DF
// clear, the registers moved into their homes in the translation and back
// (homes.h: the stubs keep them where the routines' bodies do, r9 in DI and
// r10 in SI); then notes SP, FLAGS, the segment registers, SI and DI as it
// left them, through CS, and sets the driver's own segments and stack again.
.macro CALL_TARGET
        mov     $0x5A5A, %ax
        mov     %ax, %bp
        mov     %sp, sp_before
        cld
        TO_HOMES
        call    *target
        FROM_HOMES
        mov     %sp, %cs:sp_after
        pushf
        popw    %cs:flags_after
        mov     %ds, %cs:ds_after
        mov     %es, %cs:es_after
        mov     %ss, %cs:ss_after
        mov     %si, %cs:si_after
        mov     %di, %cs:di_after
        mov     %cs, %ax
        mov     %ax, %ds
        mov     %ax, %es
        cli
        mov     %ax, %ss
        mov     sp_before, %sp
        sti
        cld
        mov     flags_after, %ax
        and     $0x0400, %ax
        mov     %ax, df_after
.endm

// The stubs, one for each way of calling a routine: each loads in_buf into
// the registers (and the stack) that the routine reads, calls it, stores
// what it gives in got_buf and takes back what it pushed, the guard word
// above the return address last.

// r12 = f(r12, r13)
kind_w16:
        call    load_kept
        pushw   keep_guard
        mov     in_buf, %bx
        mov     in_buf + 2, %cx
        CALL_TARGET
        mov     %bx, got_buf
        popw    guard_after
        ret

// r12:r13 = f(r12:r13, r14:r15)
kind_w32:
        call    load_kept
        pushw   keep_guard
        mov     in_buf + 6, %ax
        mov     %ax, __msp_r15
        mov     in_buf, %bx
        mov     in_buf + 2, %cx
        mov     in_buf + 4, %dx
        CALL_TARGET
        mov     %bx, got_buf
        mov     %cx, got_buf + 2
        popw    guard_after
        ret

// r12:r13 = f(r12:r13, r14)
kind_shift32:
        call    load_kept
        pushw   keep_guard
        mov     in_buf, %bx
        mov     in_buf + 2, %cx
        mov     in_buf + 4, %dx
        CALL_TARGET
        mov     %bx, got_buf
        mov     %cx, got_buf + 2
        popw    guard_after
        ret

// r12:r13 = f(r12:r13, r14:r15, overflow), the pointer on the stack
kind_mulo32:
        call    load_kept
        pushw   keep_guard
        mov     $ov_area + 2, %ax
        push    %ax
        mov     in_buf + 6, %ax
        mov     %ax, __msp_r15
        mov     in_buf, %bx
        mov     in_buf + 2, %cx
        mov     in_buf + 4, %dx
        CALL_TARGET
        mov     %bx, got_buf
        mov     %cx, got_buf + 2
        mov     ov_area + 2, %ax
        mov     %ax, got_buf + 4
        pop     %ax
        popw    guard_after
        ret

// r12..r15 = f(r8..r11, r12..r15), which keeps r8..r11 (r11 too)
kind_builtin64:
        mov     in_buf, %ax
        mov     %ax, keep_r8
        mov     in_buf + 2, %ax
        mov     %ax, keep_di
        mov     in_buf + 4, %ax
        mov     %ax, keep_si
        mov     in_buf + 6, %ax
        mov     %ax, keep_r11
        movb    $1, r11_kept
        call    load_kept
        pushw   keep_guard
        mov     in_buf + 14, %ax
        mov     %ax, __msp_r15
        mov     in_buf + 8, %bx
        mov     in_buf + 10, %cx
        mov     in_buf + 12, %dx
        CALL_TARGET
        mov     %bx, got_buf
        mov     %cx, got_buf + 2
        mov     %dx, got_buf + 4
        mov     __msp_r15, %ax
        mov     %ax, got_buf + 6
        popw    guard_after
        ret

// r12..r15 = f(r12..r15, b, overflow), b and the pointer on the stack
kind_mulo64:
        call    load_kept
        pushw   keep_guard
        mov     $ov_area + 2, %ax
        push    %ax
        pushw   in_buf + 14
        pushw   in_buf + 12
        pushw   in_buf + 10
        pushw   in_buf + 8
        mov     in_buf + 6, %ax
        mov     %ax, __msp_r15
        mov     in_buf, %bx
        mov     in_buf + 2, %cx
        mov     in_buf + 4, %dx
        CALL_TARGET
        mov     %bx, got_buf
        mov     %cx, got_buf + 2
        mov     %dx, got_buf + 4
        mov     __msp_r15, %ax
        mov     %ax, got_buf + 6
        mov     ov_area + 2, %ax
        mov     %ax, got_buf + 8
        add     $10, %sp
        popw    guard_after
        ret

// r12..r15 = f(r12..r15, n), n on the stack
kind_shift64:
        call    load_kept
        pushw   keep_guard
        pushw   in_buf + 8
        mov     in_buf + 6, %ax
        mov     %ax, __msp_r15
        mov     in_buf, %bx
        mov     in_buf + 2, %cx
        mov     in_buf + 4, %dx
        CALL_TARGET
        mov     %bx, got_buf
        mov     %cx, got_buf + 2
        mov     %dx, got_buf + 4
        mov     __msp_r15, %ax
        mov     %ax, got_buf + 6
        pop     %ax
        popw    guard_after
        ret

// r12 = f(dest r12, src or c r13, n r14), over the window of in_buf + 6
// (start) and + 8 (length), which is filled as cases.py's fill() first; the
// results are r12 and the CRC of the window after
kind_memory:
        mov     in_buf + 6, %di
        mov     in_buf + 8, %cx
        jcxz    2f
1:      mov     %di, %ax
        mov     $0x9E35, %dx
        mul     %dx
        mov     %ah, %al
        stosb
        loop    1b
2:      call    load_kept
        pushw   keep_guard
        mov     in_buf, %bx
        mov     in_buf + 2, %cx
        mov     in_buf + 4, %dx
        CALL_TARGET
        mov     %bx, got_buf
        mov     in_buf + 6, %si
        mov     in_buf + 8, %cx
        xor     %dx, %dx
        call    crc_block
        mov     %dx, got_buf + 2
        popw    guard_after
        ret

// Compares the case's results and kept words with what they must be; counts
// a failing case and shows it while fewer than MAX_PRINTED have been.
check:
        mov     $got_buf, %si
        mov     $want_buf, %di
        mov     out_words, %cx
        repe cmpsw
        jne     2f
        call    kept_start
1:      lodsw                           // the name
        lodsw
        xchg    %ax, %bx
        mov     (%bx), %dx
        lodsw
        xchg    %ax, %bx
        cmp     (%bx), %dx
        jne     2f
        cmp     $kept_end, %si
        jb      1b
        ret
2:      incw    failed_total
        incw    failed_here
        cmpw    $MAX_PRINTED, failed_here
        jbe     3f
        ret
3:      mov     $s_fail, %si
        call    put_string
        mov     r_name, %si
        call    put_string
        mov     $s_hash, %si
        call    put_string
        mov     case_no, %ax
        call    put_hex
        mov     $':', %al
        call    put_char
        mov     layout_in, %si
        mov     $in_buf, %bx
        call    put_operands
        mov     $s_arrow, %si
        call    put_string
        mov     layout_out, %si
        mov     $got_buf, %bx
        call    put_operands
        mov     $s_want, %si
        call    put_string
        mov     layout_out, %si
        mov     $want_buf, %bx
        call    put_operands
        call    end_line
        call    kept_start
4:      lodsw
        mov     %ax, %bp
        lodsw
        xchg    %ax, %bx
        mov     (%bx), %dx
        lodsw
        xchg    %ax, %bx
        mov     (%bx), %bx
        cmp     %bx, %dx
        je      5f
        push    %si
        mov     $s_indent, %si
        call    put_string
        mov     %bp, %si
        call    put_string
        mov     $' ', %al
        call    put_char
        mov     %dx, %ax
        call    put_hex
        mov     $s_want, %si
        call    put_string
        mov     $' ', %al
        call    put_char
        mov     %bx, %ax
        call    put_hex
        call    end_line
        pop     %si
5:      cmp     $kept_end, %si
        jb      4b
        ret

// SI = the first entry of kept that this routine must keep: r11 only for the
// MSP430_BUILTIN convention
kept_start:
        mov     $kept, %si
        cmpb    $0, r11_kept
        jne     1f
        add     $6, %si
1:      ret

// Writes the operands of the words at BX, the width of each in the bytes at
// SI up to a 0, each as hexadecimal, the highest word first, after a blank.
put_operands:
1:      lodsb
        test    %al, %al
        jz      3f
        push    %si
        xor     %ah, %ah
        mov     %ax, %si
        mov     $' ', %al
        call    put_char
        shl     %si
        add     %bx, %si
        push    %si
2:      sub     $2, %si
        mov     (%si), %ax
        call    put_hex
        cmp     %bx, %si
        jne     2b
        pop     %bx
        pop     %si
        jmp     1b
3:      ret

// The line so far gains the string at SI / AL / AX in four hexadecimal
// digits / AX in decimal.
put_string:
        lodsb
        test    %al, %al
        jz      1f
        call    put_char
        jmp     put_string
1:      ret

put_char:
        push    %di
        mov     line_pos, %di
        cmp     $line_end, %di
        jae     1f
        stosb
        mov     %di, line_pos
1:      pop     %di
        ret

put_hex:
        push    %cx
        mov     $4, %cx
1:      push    %cx
        mov     $4, %cl
        rol     %cl, %ax
        pop     %cx
        push    %ax
        and     $0x0F, %al
        add     $'0', %al
        cmp     $'9', %al
        jbe     2f
        add     $'A' - '9' - 1, %al
2:      call    put_char
        pop     %ax
        loop    1b
        pop     %cx
        ret

put_decimal:
        push    %cx
        push    %dx
        push    %bx
        mov     $10, %bx
        xor     %cx, %cx
1:      xor     %dx, %dx
        div     %bx
        push    %dx
        inc     %cx
        test    %ax, %ax
        jnz     1b
2:      pop     %ax
        add     $'0', %al
        call    put_char
        loop    2b
        pop     %bx
        pop     %dx
        pop     %cx
        ret

// Writes the line with CR LF to standard output and begins the next.
end_line:
        push    %ax
        push    %bx
        push    %cx
        push    %dx
        mov     $13, %al
        call    put_char
        mov     $10, %al
        call    put_char
        mov     $0x4000, %ax
        mov     $1, %bx
        mov     line_pos, %cx
        sub     $line, %cx
        mov     $line, %dx
        int     $0x21
        movw    $line, line_pos
        pop     %dx
        pop     %cx
        pop     %bx
        pop     %ax
        ret

        .section .rodata.driver, "a"
file_name:      .asciz  "CASES.BIN"
s_cases:        .asciz  ": "
s_crc:          .asciz  " cases, crc "
s_comma:        .asciz  ", "
s_failed:       .asciz  " failed"
s_total:        .asciz  "HELPERS: "
s_routines:     .asciz  " routines, "
s_fail:         .asciz  "FAIL "
s_hash:         .asciz  " #"
s_arrow:        .asciz  " ->"
s_want:         .asciz  ", want"
s_indent:       .asciz  "  "
s_no_room:      .asciz  "HELPERS: no 64 KB segment for the buffers above the program"
s_no_file:      .asciz  "HELPERS: CASES.BIN cannot be opened"
s_read_error:   .asciz  "HELPERS: CASES.BIN cannot be read"
s_too_short:    .asciz  "HELPERS: CASES.BIN ends before its last case"
s_too_long:     .asciz  "HELPERS: CASES.BIN goes on after its last case"
s_r11:          .asciz  "r11"
s_si:           .asciz  "SI"
s_di:           .asciz  "DI"
s_r4:           .asciz  "r4"
s_r5:           .asciz  "r5"
s_r6:           .asciz  "r6"
s_r7:           .asciz  "r7"
s_r8:           .asciz  "r8"
s_sp:           .asciz  "SP"
s_ds:           .asciz  "DS"
s_es:           .asciz  "ES"
s_ss:           .asciz  "SS"
s_df:           .asciz  "DF"
s_guard:        .asciz  "the caller's word above the arguments"
s_lo:           .asciz  "the word below *overflow"
s_hi:           .asciz  "the word above *overflow"

        .balign 2
// what the routine must keep: its name, where it is after the call, what it must be
kept:
        .word   s_r11, __msp_r11, keep_r11
        .word   s_si, si_after, keep_si
        .word   s_di, di_after, keep_di
        .word   s_r4, __msp_r4, keep_r4
        .word   s_r5, __msp_r5, keep_r5
        .word   s_r6, __msp_r6, keep_r6
        .word   s_r7, __msp_r7, keep_r7
        .word   s_r8, __msp_r8, keep_r8
        .word   s_sp, sp_after, sp_before
        .word   s_ds, ds_after, cs_word
        .word   s_es, es_after, cs_word
        .word   s_ss, ss_after, cs_word
        .word   s_df, df_after, zero_word
        .word   s_guard, guard_after, keep_guard
        .word   s_lo, ov_area, keep_lo
        .word   s_hi, ov_area + 4, keep_hi
kept_end:
zero_word:      .word   0

        .section .data.driver, "aw"
        .balign 2
line_pos:       .word   line

        .section .bss.driver, "aw", @nobits
        .balign 2
entry:          .skip   2
r_name:         .skip   2
target:         .skip   2
stub:           .skip   2
r_count:        .skip   2
layout_in:      .skip   2
layout_out:     .skip   2
in_words:       .skip   2
out_words:      .skip   2
case_no:        .skip   2
crc:            .skip   2
failed_here:    .skip   2
failed_total:   .skip   2
routine_count:  .skip   2
handle:         .skip   2
buf_pos:        .skip   2
buf_end:        .skip   2
cs_word:        .skip   2
in_buf:         .skip   2 * 10
want_buf:       .skip   2 * 5
got_buf:        .skip   2 * 5
keep_first:
keep_r11:       .skip   2
keep_si:        .skip   2
keep_di:        .skip   2
keep_r4:        .skip   2
keep_r5:        .skip   2
keep_r6:        .skip   2
keep_r7:        .skip   2
keep_r8:        .skip   2
keep_guard:     .skip   2
keep_lo:        .skip   2
keep_hi:        .skip   2
keep_last:
sp_before:      .skip   2
sp_after:       .skip   2
flags_after:    .skip   2
df_after:       .skip   2
ds_after:       .skip   2
es_after:       .skip   2
ss_after:       .skip   2
si_after:       .skip   2
di_after:       .skip   2
guard_after:    .skip   2
ov_area:        .skip   2 * 3
r11_kept:       .skip   2
line:           .skip   160
line_end:
buffer:         .skip   BUFFER
stack:          .skip   STACK
stack_top:

        .section .note.GNU-stack, "", @progbits
