"""The translator on its own: what it refuses, and what it does to the
directives around the code. What the code it makes does is tested under DOS
(tests/translator/forms, arith, csmith)."""

import contextlib
import io
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "translator"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
sys.dont_write_bytecode = True

import msp430_to_8086 as translator  # noqa: E402
import refusals  # noqa: E402
import x86  # noqa: E402
from pins import code_lines, marked, pin, translate  # noqa: E402
import pins  # noqa: E402
from isa import TranslateError  # noqa: E402


STORE = pins.load()
# each MSP430 register's home as an 8086 operand, for the tests whose point is not the homes
H = {reg: x86.home_loc(reg).word() for reg in range(4, 16)}


def check_pins(test, cases):
    """Each pin's translation against what it holds (tests/translator/unit/update_pins writes pins.json)."""
    for case in cases:
        with test.subTest(lines=case.lines):
            held = pins.want(case, STORE)
            test.assertIsNotNone(held, "not in pins.json: run tests/translator/unit/update_pins")
            test.assertEqual(case.got(), held, case.why if isinstance(case, pins.Marked) else "")


class Refusals(unittest.TestCase):
    """Each of these cannot be translated with certainty: the error names the line (tests/translator/refusals.py)."""

    def test_each_is_refused_with_its_line(self):
        for case in refusals.CASES:
            with self.subTest(lines=case.lines):
                body = "".join(text + "\n" if text.endswith(":") else f"\t{text}\n" for text in case.lines)
                with self.assertRaises(TranslateError) as caught:
                    translator.translate_text("\t.text\nf:\n" + body + "\tret\n")
                self.assertEqual(caught.exception.line, 2 + case.line)
                self.assertIn(case.says, caught.exception.message)
                # a caller that prints the exception itself sees the message too
                self.assertEqual(str(caught.exception), caught.exception.message)

    def test_the_readme_lists_the_table(self):
        with open(refusals.README, encoding="utf-8") as f:
            self.assertEqual(refusals.readme_list(f.read()), refusals.rendered(),
                             "translator/README.md: run tests/translator/refusals.py --write")

    def test_what_has_one_meaning_is_translated(self):
        # a code label alone (or with offsets that cancel), a data label with an offset, and data that
        # this file does not define
        out = translator.translate_text("\t.text\nf:\n\tmov #f, r12\n\tmov #g+2, r13\n\tmov &ext+4, r14\n"
                                        "\tmov g+1(r12), r12\n\tmov #f+2-2, r12\n\tcall #f\n\tbr #f\n"
                                        '\t.section .rodata,"a",@progbits\ng:\n\t.short f\n\t.short g+2, .-g\n'
                                        "\t.set h, f\n")
        for line in (f"movw $f, {H[12]}", f"movw $g+2, {H[13]}", f"movw ext+4, {H[14]}",
                     f"movw g+1({H[12]}), {H[12]}", f"movw $f+2-2, {H[12]}", "call f",
                     "jmp f", ".short f", ".short g+2, .-g", ".set h, f"):
            self.assertIn(f"\t{line}\n", out)

    def test_a_word_where_the_address_may_be_even_is_translated(self):
        # a byte anywhere, a word at an even offset, and words after labels whose parity is not known
        out = translator.translate_text("\t.text\nf:\n\tmov.b &g+1, r12\n\tmov &g+2, r13\n\tmov &u+1, r14\n"
                                        "\tmov #g+1, r12\n\tret\n\t.data\n\t.p2align 1\ng:\n\t.short 1, 2\n"
                                        "\t.ascii \"abc\"\nu:\n\t.byte 1\n\t.short 2\n\t.comm c, 2, 1\n\t.text\n\tmov &c+1, r12\n")
        for line in (f"movb g+1, {H[12][:-1]}l", f"movw g+2, {H[13]}", f"movw u+1, {H[14]}", f"movw $g+1, {H[12]}",
                     f"movw c+1, {H[12]}"):
            self.assertIn(f"\t{line}\n", out)

    def test_a_bit_unknown_after_an_instruction_that_leaves_it_so(self):
        cases = [
            ("rrc r12", "jl f"),         # V: the guides disagree
            ("dadd r12, r13", "jge f"),  # V: undefined
            ("call #f", "jeq f"),        # a call leaves nothing known
        ]
        for producer, reader in cases:
            with self.subTest(producer=producer):
                with self.assertRaises(TranslateError) as caught:
                    translate("clrc", producer, reader)
                self.assertEqual(caught.exception.line, 5)

    def test_inc_is_an_add_where_c_is_read(self):
        self.assertIn(f"addw $1, {H[12]}", translate("inc r12", "jc f"))
        self.assertIn(f"inc {H[12]}", translate("inc r12", "jeq f"))

    def test_inc_is_an_add_where_c_is_read_round_a_loop(self):
        # the reader comes before the inc in the file: liveness must go round the loop
        self.assertIn(f"addw $1, {H[12]}", translate("add r15, r15", "g:", "addc r13, r14", "inc r12", "jmp g"))

    def test_nothing_follows_a_return_or_branch(self):
        # code after them is reached by nothing: it knows no bit
        for ender in ("ret", "reti", "br #f", "br r12", "mov @r13, pc", "mov 2(r13), pc"):
            with self.subTest(ender=ender):
                with self.assertRaises(TranslateError) as caught:
                    translate("cmp r12, r13", ender, "g:", "jc g")
                self.assertEqual(caught.exception.line, 6)

    def test_a_section_ends_where_the_next_begins(self):
        # the code before a section's last instruction still falls through into it
        out = translator.translate_text('\t.section .text.f,"ax",@progbits\nf:\n\tcmp r12, r13\n\tjc f\n'
                                        '\t.section .text.g,"ax",@progbits\ng:\n\tret\n')
        self.assertIn("\tjnc f\n", out)

    def test_paths_that_disagree_leave_a_bit_unknown(self):
        with self.assertRaises(TranslateError) as caught:
            translate("cmp r12, r13", "jeq g", "add r12, r13", "g:", "jc f")
        self.assertEqual(caught.exception.line, 7)
        # where both paths hold C alike, it is known at the label
        translate("cmp r12, r13", "jeq g", "mov r12, r13", "g:", "jc f")

    def test_paths_that_disagree_round_a_loop(self):
        # the nop's state is known only once the loop's end is: the bits are worked out until they settle
        with self.assertRaises(TranslateError) as caught:
            translate("clrc", "a:", "nop", "jc f", "setc", "jmp a")
        self.assertEqual(caught.exception.line, 6)

    def test_a_label_whose_address_is_taken_knows_nothing(self):
        with self.assertRaises(TranslateError):
            translate("cmp r12, r13", "g:", "jc f", "\t.section .rodata", "\t.short g")

    def test_code_reached_from_outside_knows_nothing(self):
        # the first code of the file and of each section, and a global label, whatever jumps there
        cases = [
            "f:\n\tjc f2\n\tret\n\t.globl g\ng:\n\tclrc\n\tjmp f\nf2:\n\tret\n",
            '\t.section .text.f,"ax",@progbits\nf:\n\tclrc\n\t.section .text.g,"ax",@progbits\ng:\n\tjc g\n\tret\n',
            "\t.text\nf:\n\tclrc\n\t.text\ng:\n\tjc g\n\tret\n",
            "\t.text\n\t.globl g\nf:\n\tclrc\ng:\n\tjc f\n\tret\n",
            "\t.text\n\t.weak h, g\nf:\n\tclrc\ng:\n\tjc f\n\tret\n",
        ]
        for text in cases:
            with self.subTest(text=text):
                with self.assertRaises(TranslateError) as caught:
                    translator.translate_text(text)
                self.assertIn("status bit C", caught.exception.message)
                self.assertIn("jc", text.splitlines()[caught.exception.line - 1])

    def test_an_instruction_outside_code(self):
        with self.assertRaises(TranslateError) as caught:
            translator.translate_text("\t.section .rodata,\"a\",@progbits\n\tmov r12, r13\n")
        self.assertEqual(caught.exception.line, 2)

    def test_a_directive_not_known(self):
        with self.assertRaises(TranslateError) as caught:
            translate(".org 0x100")
        self.assertIn(".org", caught.exception.message)


class Comments(unittest.TestCase):
    def test_a_semicolon_in_a_string_stays(self):
        cases = [
            ('\t.ascii "x;y" ; a comment', '\t.ascii "x;y" '),
            ('\t.ascii "a\\";b" ; c', '\t.ascii "a\\";b" '),      # an escaped quote ends no string
            ('"a;b" ; c\\', '"a;b" '),                        # a quote first: nothing before it escapes it
            ('\t.ascii "a\\\\" ; c', '\t.ascii "a\\\\" '),          # an escaped backslash escapes no quote
            ('\t.ascii "\\\\\\"" ; c', '\t.ascii "\\\\\\"" '),
            ('\tmov r12, r13 ; "q', '\tmov r12, r13 '),
            ('\tret', '\tret'),
        ]
        for line, want in cases:
            with self.subTest(line=line):
                self.assertEqual(translator.strip_comment(line), want)


class StatusRegister(unittest.TestCase):
    # SR known (mov #0), read into AX, compared there; the jump after reads the compare's bits
    # (bit, like and, clears V); a source that moves on or needs BP is put aside first; with the
    # bits in FLAGS, the compare may spoil them once SR is read
    PINS = [pin("mov #0, r2", line, jump) for line, jump in (
        ("cmp #1, r2", "jeq f"), ("bit #4, r2", "jne f"), ("cmp r12, r2", "jc f"), ("bit #4, r2", "jge f"),
        ("cmp #4, r2", "jge f"), ("cmp @r12+, r2", "jeq f"), ("cmp 2(r13), r2", "jeq f"))] + [
        pin("cmp r13, r14", "cmp #1, r2", "jeq f")]

    def test_cmp_and_bit_with_sr_compare_what_sr_reads(self):
        check_pins(self, self.PINS)
        with self.assertRaises(TranslateError):
            translate("mov #0, r2", "cmp r2, r2")

    def test_a_byte_into_sr_takes_the_low_byte_of_its_constant(self):
        # bit 12 is reserved, which a word refuses: mov.b #0x1001 sets C alone, as mov.b #1 does
        self.assertEqual(code_lines(translate("mov.b #0x1001, r2", "mov r2, r12")),
                         code_lines(translate("mov.b #1, r2", "mov r2, r12")))
        with self.assertRaises(TranslateError):
            translate("mov #0x1001, r2")

    def test_bic_clears_the_low_power_bits_kept_aside_and_no_other(self):
        # SR_LOW_POWER: CPUOFF, OSCOFF, SCG0, SCG1 (bits 4 to 7), which __msp_sr_set keeps in __msp_sr_mode
        for value in (0x10, 0x20, 0x40, 0x80, 0xF0, 0x1F, 0x0F, 0x08, 0x01, 0x100, 0xFF00):
            with self.subTest(value=hex(value)):
                out = translate(f"bic #{value:#x}, r2")
                low_power = value & 0xF0
                if low_power:
                    self.assertIn(f"andb ${~low_power & 0xFF}, __msp_sr_mode", out)
                else:
                    self.assertNotIn("__msp_sr_mode", out)


class Directives(unittest.TestCase):
    def test_file_entries_become_one_path(self):
        out = translator.translate_text('\t.file\t1 "/src" "a/b.cpp" md5 0x0123456789abcdef0123456789abcdef\n'
                                        '\t.file\t2 "/src" "/usr/include/c.h"\n\t.file\t"x.cpp"\n')
        self.assertIn('.file 1 "/src/a/b.cpp"', out)
        self.assertIn('.file 2 "/usr/include/c.h"', out)
        self.assertIn('.file "x.cpp"', out)

    def test_debug_sections_and_llvm_notes_are_dropped(self):
        out = translator.translate_text("\t.text\nf:\n\tret\n\t.section\t.debug_abbrev,\"\",@progbits\n"
                                        "\t.byte 1\n.Ldebug:\n\t.short f\n\t.text\n\t.addrsig\n\t.addrsig_sym f\n")
        self.assertNotIn(".debug_abbrev", out)
        self.assertNotIn(".Ldebug", out)
        self.assertNotIn("addrsig", out)
        self.assertNotIn(".short", out)

    def test_which_sections_hold_code(self):
        # .text and .text.*, with flags or none, and any section flagged x; GNU as starts in .text
        cases = [("", True), ("\t.text", True), ("\t.section .text.f", True),
                 ('\t.section .text.f,"ax",@progbits', True), ('\t.section .init,"ax",@progbits', True),
                 ('\t.section .rodata,"a",@progbits', False), ("\t.data", False), ("\t.bss", False),
                 ('\t.section .data.x,"aw",@progbits', False), ('\t.section .textual,"a",@progbits', False)]
        for directive, code in cases:
            with self.subTest(directive=directive):
                text = directive + "\nf:\n\tmov r12, r13\n"
                if code:
                    self.assertIn(f"{H[12]}, {H[13]}", translator.translate_text(text))
                else:
                    with self.assertRaises(TranslateError):
                        translator.translate_text(text)

    def test_an_instruction_in_a_debug_section_is_dropped(self):
        out = translator.translate_text('\t.text\nf:\n\tret\n\t.section\t.debug_info,"",@progbits\n'
                                        "\tmov r12, r13\n")
        self.assertNotIn(f"{H[12]}, {H[13]}", out)

    def test_data_passes_unchanged(self):
        lines = ['\t.section\t.rodata.str1.1,"aMS",@progbits,1', "s:", '\t.asciz\t"a;b\\"c"', "\t.short\ts+2",
                 "\t.p2align\t1", "\t.zero\t3", "\t.long\t-1"]
        out = translator.translate_text("\n".join(lines) + "\n")
        for line in lines:
            self.assertIn(line.strip(), out)

    def test_comments_go_but_strings_keep_their_semicolons(self):
        out = translator.translate_text('\t.section .rodata,"a",@progbits\n\t.ascii "x;y" ; a comment\n')
        self.assertIn('.ascii "x;y"', out)
        self.assertNotIn("a comment", out)


# Where each MSP430 register lives, as translator/README.md's table gives it (update_pins writes it)
with open(pins.README, encoding="utf-8") as f:
    HOMES = pins.readme_homes(f.read())
# the MSP430 EABI's callee-saved registers, which a prologue pushes and an epilogue pops
CALLEE_SAVED = range(4, 11)
# 8086 bytes: push or pop of a register 1, of a word in memory 4 (FF /6, 8F /0 with a 16-bit
# address), ret 1, call and jmp to a label 3; a shared push routine adds pop %ax and jmp *%ax, 3
PUSH_BYTES = {"reg": 1, "mem": 4}


class StackPointer(unittest.TestCase):
    # the MSP430's SP has no bit 0: a write that may leave it odd is followed by and $-2
    CASES = [
        ("mov r12, sp", True), ("mov @r12, sp", True), ("mov #4, sp", False), ("mov #5, sp", True),
        ("mov #0, sp", False),
        ("add #2, sp", False), ("add #6, sp", False), ("add #1, sp", True), ("add r12, sp", True),
        ("sub #2, sp", False), ("sub #3, sp", True), ("addc #2, sp", True), ("subc #2, sp", True),
        ("dadd #2, sp", True), ("and #-4, sp", False), ("and #-1, sp", False), ("bic #1, sp", False),
        ("bic r12, sp", True), ("bis #1, sp", True), ("bis #2, sp", False), ("xor #1, sp", True),
        ("xor #2, sp", False), ("rra sp", True), ("swpb sp", True), ("sxt sp", True),
        ("cmp r12, sp", False), ("bit #1, sp", False), ("mov r12, r13", False), ("add #1, 2(sp)", False),
    ]

    def test_sp_kept_even(self):
        for line, odd in self.CASES:
            with self.subTest(line=line):
                lines = ("clrc", line) if line.startswith(("addc", "subc", "dadd")) else (line,)
                self.assertEqual("and $-2, %sp" in translate(*lines), odd)


class SpecialDestinations(unittest.TestCase):
    # a move into PC is the jump alone; one into R3 leaves only what reading the source does
    PINS = [pin(line) for line in ("br r12", "br #g", "ret", "br 2(r12)", "mov @r13+, pc", "mov r12, r3",
                                   "mov @r12+, r3", "mov.b @r12+, r3")]

    def test_moves_into_pc_and_r3(self):
        check_pins(self, self.PINS)


class Moves(unittest.TestCase):
    # zero into a register by xor where FLAGS may change, a byte into a register with byte halves
    # (the word from a register, the byte from memory, then the high half cleared), into SI, DI
    # and the registers in memory through AX; from AX into a register by xchg, into memory by mov
    PINS = [pin(*lines) for lines in (
        ("cmp r13, r14", "mov #0, r12", "jeq f"), ("mov &0, r12",), ("mov #0, r4",), ("mov #1, r12",),
        ("mov.b r13, r12",), ("mov.b r4, r12",), ("mov.b 2(r12), r13",), ("mov.b r12, r10",), ("mov.b @r12, r10",),
        ("mov.b r12, r4",), ("mov.b #5, r12",), ("mov.b #-1, r4",))] + [
        pin(f"{op} {dst}") for op in ("swpb", "sxt") for dst in ("r10", "r4", "2(r12)")] + [
        pin("mov #0, r2", f"mov r2, {dst}") for dst in ("r12", "r4", "2(r12)")]
    MARKED = [
        marked(("mov #0, r12",), [f"xor {H[12]}, {H[12]}"], "the cost: xor of a register, 2 bytes, not mov of 0, 3"),
        marked(("mov r3, r12",), [f"xor {H[12]}, {H[12]}"], "the cost: xor of a register, 2 bytes, not mov of 0, 3"),
    ]

    def test_each(self):
        check_pins(self, self.PINS + self.MARKED)


class ShortForms(unittest.TestCase):
    # inc, dec, test and not where the bits they get wrong are not read; pop and push for SP
    # moved by a word where no bit is read; constants taken in the operation's size
    PINS = [pin(*lines) for lines in (
        ("inv.b r12",), ("inv r12",), ("xor.b #-1, r12",), ("xor #-1, r4",), ("xor.b #0x1ff, r12",),
        ("inv r12", "jeq f"), ("add.b #0x101, r12",), ("add #0x10001, r12",), ("inc r12",), ("incd r12",),
        ("dec r4",), ("decd r4",), ("decd r10",), ("inc r12", "jge f"), ("incd r12", "jge f"), ("incd r12", "jeq f"),
        ("decd r12", "jge f"), ("inc r4", "jge f"), ("incd r4", "jeq f"), ("tst r12",), ("tst r4",),
        ("tst r12", "jc f"), ("tst r12", "jge f"), ("tst r12", "jl f"),
        # jge and jl with V or N set or cleared in SR: N xor V as one bit of FLAGS, or known
        ("tst r12", "bis #0x100, sr", "jge f"), ("tst r12", "bis #0x100, sr", "jl f"),
        ("tst r12", "bic #0x100, sr", "jge f"), ("tst r12", "bic #0x100, sr", "jl f"),
        ("tst r12", "bis #4, sr", "jge f"), ("tst r12", "bic #4, sr", "jl f"),
        ("tst r12", "bis #0x104, sr", "jge f"), ("tst r12", "bis #0x104, sr", "jl f"),
        ("and r12, r13", "jge f"), ("bit r12, r13", "jl f"), ("inc.b r10",), ("inc.b r12",),
        ("sub #4, sp",), ("add #6, sp",), ("add #2, sp", "jeq f"))]
    MARKED = [
        marked(("add #2, sp",), ["pop %ax"], "the cost: a pop, 1 byte, not add of 2, 3"),
        marked(("add #4, sp",), ["pop %ax", "pop %ax"], "the cost: two pops, 2 bytes, not add of 4, 3"),
        marked(("sub #2, sp",), ["push %ax"], "the cost: a push, 1 byte, not sub of 2, 3"),
    ]

    def test_each(self):
        check_pins(self, self.PINS + self.MARKED)


class BasePointer(unittest.TestCase):
    def test_a_copy_in_bp_lasts_to_the_next_instruction_and_past_a_label_every_path_reaches_with_it(self):
        # (lines, how often r13 is copied into BP)
        cases = [(("mov 2(r13), r12", "mov 4(r13), r14"), 1),
                 (("mov 2(r13), r12", "g:", "mov 4(r13), r14", "jmp g"), 1),
                 (("mov 2(r13), r12", "jmp g", "g:", "mov 4(r13), r14"), 1),
                 (("tst r12", "mov 2(r13), r12", "jeq g", "mov 6(r13), r14", "g:", "mov 4(r13), r15"), 1),
                 # a path that reaches the label without the copy, or with another, or from outside
                 (("mov 2(r13), r12", "g:", "mov 4(r13), r14", "mov r12, r13", "jmp g"), 2),
                 (("tst r12", "mov 2(r13), r12", "jeq g", "mov 6(r14), r14", "g:", "mov 4(r13), r15"), 2),
                 (("tst r12", "mov 2(r13), r12", "jeq g", "call #h", "g:", "mov 4(r13), r15"), 2),
                 (("mov 2(r13), r12", "g:", "mov 4(r13), r14", "mov #g, r15"), 2),
                 (("mov 2(r13), r12", "g:", "mov 4(r13), r14", "jmp g", ".globl g"), 2),
                 (("mov 2(r13), r12", "ret", "g:", "mov 4(r13), r14"), 2),
                 (("mov 2(r13), r12", "ret", "mov 4(r13), r14"), 2),
                 (("mov 2(r13), r12", "mov r12, r13", "mov 4(r13), r14"), 2),
                 # a pop writes its register, and moves SP
                 (("mov 2(r13), r12", "pop r13", "mov 4(r13), r14"), 2),
                 (("mov 2(r13), r12", "pop r14", "mov 4(r13), r15"), 1),
                 (("mov 2(sp), r12", "pop r14", "mov 4(sp), r15"), 2),
                 (("mov 2(sp), r12", "add #2, sp", "mov 4(sp), r15"), 2),
                 # a pop for SP moved by a word writes SP alone
                 (("mov 2(r13), r12", "add #2, sp", "mov 4(r13), r14"), 1),
                 (("mov 2(r13), r12", "sub #2, sp", "mov 4(r13), r14"), 1),
                 # SP's copy outlasts what leaves SP alone
                 (("mov 2(sp), r12", "mov r14, r15", "mov 4(sp), r4"), 1),
                 (("mov 2(r13), r12", "inc r13", "mov 4(r13), r14"), 2),
                 (("mov 2(r13), r12", "inv r13", "mov 4(r13), r14"), 2),
                 # xor whose V is read works out OF in BP
                 (("mov 2(r13), r12", "xor r14, r15", "mov 4(r13), r4", "jge f"), 2),
                 # SP made even with FLAGS kept: through BP, whose copy of r13 is gone
                 (("cmp r12, r13", "mov 2(r13), r12", "mov r14, sp", "mov 4(r13), r15", "jeq f"), 2),
                 # a result stored into the register BP copies, or into memory through it
                 (("mov 2(r13), r12", "add r14, r13", "mov 4(r13), r15"), 2),
                 (("mov 2(r13), r12", "clrc", "dadd r14, r13", "mov 4(r13), r15"), 2),
                 (("mov 2(r13), r12", "rra r13", "mov 4(r13), r15"), 2),
                 (("mov 2(r13), r12", "rra 2(r13)", "mov 4(r13), r15"), 1),
                 (("mov 2(r13), r12", "swpb r13", "mov 4(r13), r15"), 2),
                 (("mov 2(r13), r12", "swpb 2(r13)", "mov 4(r13), r15"), 1),
                 (("mov 2(r13), r12", "sxt r13", "mov 4(r13), r15"), 2),
                 (("mov 2(r13), r12", "sxt 2(r13)", "mov 4(r13), r15"), 1),
                 # the carry kept aside in BP while Z and N are worked out
                 (("mov 2(r13), r12", "add r14, r15", "dadd r14, r15", "mov 4(r13), r4", "jeq f"), 2),
                 (("mov 2(r13), r12", "add r14, r15", "rrc.b r10", "mov 4(r13), r5", "jeq f"), 2),
                 # pushes that work out SP in BP, or move the SP that BP copies
                 (("mov 2(r13), r12", "push.b r14", "mov 4(r13), r15"), 2),
                 (("mov 2(r13), r12", "push sp", "mov 4(r13), r15"), 2),
                 (("mov 2(sp), r12", "push r14", "mov 4(sp), r15"), 2),
                 # @SP+ as a source is a pop too
                 (("mov 2(sp), r12", "add @sp+, r14", "mov 4(sp), r15"), 2),
                 # a call, reti and the status word's routine may change BP
                 (("mov 2(r13), r12", "call #g", "mov 4(r13), r14"), 2),
                 (("mov 2(r13), r12", "reti", "mov 4(r13), r14"), 2),
                 (("mov 2(r13), r12", "mov r14, r2", "mov 4(r13), r15"), 2)]
        for lines, copies in cases:
            with self.subTest(lines=lines):
                base = x86.home_loc(1 if "2(sp)" in lines[0] else 13).word()
                self.assertEqual(translate(*lines).count(f"mov {base}, %bp"), copies)


    def test_a_result_in_the_register_bp_copies_ends_the_copy(self):
        # every instruction that stores, into r13, whose copy BP holds; a carry read is made known first
        for op in ("mov r14,", "add r14,", "addc r14,", "sub r14,", "subc r14,", "and r14,", "xor r14,",
                   "bis r14,", "bic r14,", "dadd r14,", "rra", "rrc", "swpb", "sxt"):
            with self.subTest(op=op):
                out = translate("clrc", "mov 2(r13), r12", f"{op} r13", "mov 4(r13), r15")
                self.assertEqual(out.count(f"mov {H[13]}, %bp"), 2)


class Pins(unittest.TestCase):
    def test_pins_json_holds_the_pins_the_tests_name_and_no_other(self):
        self.assertEqual(set(STORE), {p.key for p in pins.PINS}, "run tests/translator/unit/update_pins")
        self.assertFalse({p.key for p in pins.PINS} & {p.key for p in pins.MARKED}, "a pin both marked and not")


class Shapes(unittest.TestCase):
    """Where several translations would be right, the one chosen: the shortest that keeps what must be kept."""

    PINS = [pin(*lines) for lines in (
        # each step of @Rn+: inc where FLAGS may change (a word in memory only by 1), lea in a base
        # register, else through BP
        ("mov @r12+, r13",), ("mov @r14+, r13",), ("mov.b @r4+, r13",), ("mov @r4+, r13",),
        # Z of the cmp kept in FLAGS across the step
        ("cmp r14, r15", "mov @r12+, r13", "jeq f"), ("cmp r14, r15", "mov @r10+, r13", "jeq f"),
        ("cmp r14, r15", "mov @r14+, r13", "jeq f"), ("cmp r14, r15", "mov.b @r4+, r13", "jeq f"),
        # a byte takes the low byte of its immediate, dadd the high one too (clrc: dadd reads C,
        # which the clc stands for)
        ("clrc", "mov.b #0x1234, r12"), ("clrc", "mov.b #0x1234, &g"), ("clrc", "add.b #0xff80, r12"),
        ("clrc", "dadd #0x1234, r12"),
        # a symbol's bytes are not known: through memory
        ("clrc", "dadd #g, r12"),
        # V after sxt and rra is 0, as OF after test and sar
        ("sxt r12", "jge f"), ("rra r12", "jge f"), ("rra.b r4", "jge f"), ("push.b r12",),
        # a byte read as a byte: a word could run past the segment's end
        ("push.b 2(r12)",),
        ("call r12",), ("call 2(r12)",), ("call &g",), ("call @r12+",), ("swpb r12",), ("swpb r4",),
        # rrc's sbb/rcl keeps C while Z and N are tested
        ("setc", "rrc r12", "jc f"), ("setc", "rrc r12", "jn f"), ("setc", "rrc r4", "jn f"),
        ("clrc", "dadd r14, r12", "jc f"), ("clrc", "dadd r14, r4", "jc f"))]
    MARKED = [
        marked(("push sp",), ["mov %sp, %bp", "lea -2(%bp), %bp", "push %bp"],
               "the 8086's rule: push %sp pushes SP after its decrement on the 8086, before it from the 80286 on"),
    ]

    def test_each(self):
        check_pins(self, self.PINS + self.MARKED)

    def test_dadd_sets_a_source_through_bp_aside_only_where_its_destination_needs_bp(self):
        cases = [("2(r4)", "r12", False), ("2(r4)", "4(r12)", False), ("2(r4)", "&g", False),
                 ("2(r4)", "g(sr)", False), ("2(r4)", "4(r5)", True), ("2(r4)", "4(r4)", True), ("@r4", "4(r5)", True),
                 ("2(r12)", "4(r5)", False), ("#5", "4(r5)", False), ("r14", "4(r5)", False)]
        for src, dst, aside in cases:
            with self.subTest(src=src, dst=dst):
                self.assertEqual("__msp_tmp" in translate("clrc", f"dadd {src}, {dst}"), aside)

    def test_reti_restores_sr_through_its_routine(self):
        out = translate("reti")
        self.assertEqual(code_lines(out)[:3], ["pop %ax", "call __msp_sr_set", "ret"])
        self.assertIn("\n__msp_sr_set:\n", out)

    def test_dadd_works_out_z_and_n_of_the_word_only_where_one_is_read(self):
        for jump, tested in (("jn f", True), ("jeq f", True), ("jne f", True), ("jc f", False)):
            with self.subTest(jump=jump):
                self.assertEqual("test %ax, %ax" in code_lines(translate("clrc", "dadd r14, r12", jump)), tested)


class Addresses(unittest.TestCase):
    def test_sr_is_an_address_only_indexed(self):
        # @SR and @SR+ are the constants 4 and 8, which a source takes before it asks for an address
        from isa import Instruction, Operand
        insn = Instruction("mov", False, Operand("indirect", 2, None, "@sr"), Operand("reg", 12, None, "r12"), 7, "")
        code = x86.Code(None, insn, dict.fromkeys(x86.FLAGS), set(), None)
        self.assertEqual(x86.memory_operand(code, Operand("indexed", 2, "g", "g(sr)")), x86.Loc("mem", expr="g"))
        for mode in ("indirect", "autoinc"):
            with self.subTest(mode=mode), self.assertRaisesRegex(TranslateError, "is not an address"):
                x86.memory_operand(code, Operand(mode, 2, None, "@sr"))
        self.assertEqual(code_lines(translate("mov @sr, r12", "mov @sr+, r13")), [f"movw $4, {H[12]}", f"movw $8, {H[13]}"])


class Registers(unittest.TestCase):
    def test_each_register_lives_where_the_readme_says(self):
        for reg, home in HOMES.items():
            with self.subTest(reg=reg):
                self.assertEqual(x86.home_of(reg), home)

    def test_the_abi_registers_have_what_their_use_needs(self):
        # r12 (argument and result) in a base register with byte halves; r9, r10 in bases
        self.assertIn(x86.home_of(12)[1], x86.BASES)
        self.assertIn(x86.home_of(12)[1], x86.BYTE_HALF)
        self.assertEqual({x86.home_of(9)[1], x86.home_of(10)[1]} | {x86.home_of(12)[1]}, set(x86.BASES))
        self.assertEqual(x86.BYTE_HALF, {"ax": "al", "bx": "bl", "cx": "cl", "dx": "dl"})
        self.assertEqual(x86.HIGH_HALF, {"ax": "ah", "bx": "bh", "cx": "ch", "dx": "dh"})


class CommandLine(unittest.TestCase):
    """msp430_to_8086.py IN -o OUT, as the build runs it: its status, its messages, what it writes."""

    def run_main(self, text, *argv):
        with tempfile.TemporaryDirectory() as scratch:
            source, target = os.path.join(scratch, "in.s"), os.path.join(scratch, "out.s")
            with open(source, "w") as f:
                f.write(text)
            stderr = io.StringIO()
            with contextlib.redirect_stderr(stderr):
                status = translator.main([source, *(a.replace("OUT", target) for a in argv)])
            written = None
            if os.path.exists(target):
                with open(target) as f:
                    written = f.read()
            return status, stderr.getvalue().replace(source, "IN"), written

    def test_translated(self):
        status, stderr, written = self.run_main("\t.text\nf:\n\tret\n", "-o", "OUT")
        self.assertEqual((status, stderr), (0, ""))
        self.assertEqual(written, translator.translate_text("\t.text\nf:\n\tret\n"))

    def test_refused(self):
        status, stderr, written = self.run_main("\t.text\nf:\n\tfrob r12\n", "-o", "OUT")
        self.assertEqual((status, written), (1, None))
        self.assertEqual(stderr, "IN:3: error: unknown instruction: frob\n")

    def test_an_internal_error(self):
        # an assertion of the translator's own, which no input should reach
        with mock.patch.object(translator, "translate_text", side_effect=AssertionError("line 3: spoils C")):
            status, stderr, written = self.run_main("\t.text\n", "-o", "OUT")
        self.assertEqual((status, written), (2, None))
        self.assertEqual(stderr, "IN: internal error of the translator: line 3: spoils C\n")

    def test_as_a_script(self):
        script = os.path.join(os.path.dirname(__file__), "..", "..", "..", "translator", "msp430_to_8086.py")
        for text, status in (("\t.text\nf:\n\tret\n", 0), ("\t.text\nf:\n\tfrob r12\n", 1)):
            with self.subTest(status=status), tempfile.TemporaryDirectory() as scratch:
                source, target = os.path.join(scratch, "in.s"), os.path.join(scratch, "out.s")
                with open(source, "w") as f:
                    f.write(text)
                done = subprocess.run([sys.executable, script, source, "-o", target], capture_output=True)
                self.assertEqual(done.returncode, status)
                self.assertEqual(os.path.exists(target), status == 0)

    def test_the_output_must_be_named(self):
        with contextlib.redirect_stderr(io.StringIO()), self.assertRaises(SystemExit) as caught:
            self.run_main("\t.text\n")
        self.assertEqual(caught.exception.code, 2)


class Output(unittest.TestCase):
    def test_the_scratch_word_is_declared_where_used(self):
        for lines in (("clrc", "dadd @r12+, 2(r12)"), ("mov r12, r13",)):
            with self.subTest(lines=lines):
                out = translate(*lines)
                used = "__msp_tmp" in out.replace("\t.comm __msp_tmp, 2, 2", "")
                self.assertEqual("\t.comm __msp_tmp, 2, 2\n" in out, used)

    def test_the_stack_is_marked_not_executable(self):
        self.assertTrue(translate("ret").endswith('\t.section .note.GNU-stack,"",@progbits\n'))


class Saves(unittest.TestCase):
    """Runs of pushes and pops of callee-saved registers: shared when smaller."""

    def function(self, name):
        return [f"{name}:", "push r4", "push r5", "push r6", "mov r12, r13", "pop r6", "pop r5", "pop r4", "ret"]

    def test_a_run_used_once_stays_inline(self):
        out = translate(*self.function("g"))
        self.assertNotIn("__msp_push_", out)
        self.assertIn("push __msp_r4", out)

    def test_a_run_used_often_is_shared(self):
        lines = []
        for name in "ghijk":
            lines += self.function(name)
        out = translate(*lines)
        self.assertEqual(out.count("call __msp_push_r4_r5_r6"), 5)
        self.assertEqual(out.count("jmp __msp_pop_r6_r5_r4_ret"), 5)
        routine = out[out.index("__msp_push_r4_r5_r6:"):]
        self.assertIn("pop %ax", routine.split("\n")[1])

    def test_only_runs_of_callee_saved_registers_are_groups(self):
        for reg in range(3, 16):
            with self.subTest(reg=reg):
                lines = []
                for name in "ghijklm":
                    lines += [f"{name}:", "push r4", f"push r{reg}", "mov r12, r13", "ret"]
                out = translate(*lines)
                self.assertEqual(f"call __msp_push_r4_r{reg}" in out, reg in CALLEE_SAVED)

    def test_shared_exactly_where_the_calls_and_routine_take_fewer_bytes(self):
        for kind, regs in (("push", (4, 9)), ("push", (4, 5)), ("push", (9, 10)), ("pop", (9, 4)),
                           ("pop", (5, 4)), ("pop", (10, 9)), ("pop", (10, 9, 4)), ("push", (4, 9, 10)),
                           ("push", (4,)), ("pop", (4,)), ("push", (9, 10, 9, 10))):
            inline = sum(PUSH_BYTES[HOMES[r][0]] for r in regs) + (1 if kind == "pop" else 0)
            routine = inline + (3 if kind == "push" else 0)
            for uses in range(1, 10):
                with self.subTest(kind=kind, regs=regs, uses=uses):
                    lines = []
                    for n in range(uses):
                        lines += [f"g{n}:"] + [f"{kind} r{r}" for r in regs] + ["ret"]
                    out = translate(*lines)
                    name = f"__msp_{kind}_" + "_".join(f"r{r}" for r in regs) + ("_ret" if kind == "pop" else "")
                    # a run of one is no group, however often it comes
                    self.assertEqual(name in out, len(regs) > 1 and uses * 3 + routine < uses * inline)

    def test_a_run_of_pops_takes_the_ret_after_it(self):
        out = translate("pop r4", "pop r5", "ret")
        self.assertEqual(out.count("\tret\n"), 1)
        self.assertEqual(out.count("\tpop __msp_r5\n"), 1)
        self.assertIn("# pop r4; pop r5; ret\n", out)

    def test_a_run_at_the_end_of_the_file(self):
        for kind in ("push", "pop"):
            with self.subTest(kind=kind):
                self.assertIn(f"{kind} __msp_r5", translate(f"{kind} r4", f"{kind} r5"))


if __name__ == "__main__":
    unittest.main()


class LabelParities(unittest.TestCase):
    """Which labels the translator knows to be at an even or an odd address,
    against the addresses that LLVM's MSP430 assembler gives them, over
    layouts of data generated from one seed."""

    STEPS = [".p2align 0", ".p2align 1", ".p2align 2", ".balign 1", ".balign 2", ".balign 4",
             ".byte 1", ".byte 1, 2", ".byte 1, 2, 3", ".short 1", ".short 1, 2", ".word 1", ".long 1",
             ".long 1, 2", ".quad 1", ".zero 1", ".zero 2", ".space 3", ".space 4", '.ascii "ab"',
             '.asciz "a"', ".comm", "label"]

    def layout(self, rng, count):
        """Lines of one data section, and for each label whether its parity must be known."""
        lines, known, labels, aligned = ["\t.data"], {}, 0, False
        for _ in range(count):
            # a label after nearly every other step, so that every step's effect is seen
            step = "label" if lines[-1].startswith("\t.") and rng.random() < 0.6 else rng.choice(self.STEPS)
            if step == "label":
                labels += 1
                lines.append(f"l{labels}:")
                known[f"l{labels}"] = aligned
            elif step == ".comm":
                labels += 1
                alignment = rng.choice((1, 2, 4))
                lines.append(f"\t.comm l{labels}, 2, {alignment}")
                known[f"l{labels}"] = alignment >= 2
            else:
                lines.append("\t" + step)
                if step.startswith(".p2align") or step.startswith(".balign"):
                    # an alignment to 1 moves nothing, but what was known before it is not kept
                    aligned = step in (".p2align 1", ".p2align 2", ".balign 2", ".balign 4")
                elif step.startswith(".asci"):
                    aligned = False
        return lines, known

    def addresses(self, lines):
        """Each label's address parity from llvm-mc, or None where the section's place leaves it open."""
        with tempfile.TemporaryDirectory() as scratch:
            source, obj = os.path.join(scratch, "l.s"), os.path.join(scratch, "l.o")
            with open(source, "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")
            subprocess.run([self.tool("llvm-mc"), "-triple=msp430", "-filetype=obj", source, "-o", obj], check=True)
            out = subprocess.run([self.tool("llvm-nm"), obj], check=True, capture_output=True, text=True).stdout
        section_even = any(line.strip() in (".p2align 1", ".p2align 2", ".balign 2", ".balign 4") for line in lines)
        parities = {}
        for row in out.splitlines():
            value, kind, name = row.split()
            if kind == "C":          # a common word: its value is its alignment
                parities[name] = 0 if int(value, 16) % 2 == 0 else None
            else:
                parities[name] = int(value, 16) % 2 if section_even else None
        return parities

    @staticmethod
    def tool(name):
        """An LLVM tool of clang's own release, beside clang's real file."""
        clang = shutil.which("clang++") or shutil.which("clang")
        return os.path.join(os.path.dirname(os.path.realpath(clang)), name) if clang else name

    def test_the_parities_known_are_the_assembler_s(self):
        rng = random.Random(430)
        for _ in range(60):
            lines, known = self.layout(rng, 24)
            actual = self.addresses(lines)
            found = translator.label_parities(translator.parse("\n".join(lines) + "\n"))
            for name, must_know in known.items():
                with self.subTest(lines="\n".join(lines), label=name):
                    if must_know:
                        self.assertEqual(found.get(name), actual[name])
                    else:
                        self.assertNotIn(name, found)
