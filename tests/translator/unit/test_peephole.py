"""The translator's small savings, each where its analysis proves it and
nowhere else: what it chooses on either side of the line. What the code
means is checked under DOS against the MSP430 simulator (tests/translator/forms,
arith, csmith)."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "translator"))
sys.dont_write_bytecode = True

import msp430_to_8086 as translator  # noqa: E402
import x86  # noqa: E402
from isa import TranslateError  # noqa: E402
from pins import code_lines, translate  # noqa: E402

H = {reg: x86.home_loc(reg).word() for reg in range(4, 16)}
B = {reg: x86.home_loc(reg).byte() for reg in range(4, 16)}


class MinusOne(unittest.TestCase):
    def test_add_of_minus_one_is_dec_where_c_is_not_read(self):
        # (lines, the 8086 line wanted): V is OF after dec as after add #-1, so jge and jl may follow
        cases = [(("add #-1, r12",), f"dec {H[12]}"), (("add #-1, r12", "jeq f"), f"dec {H[12]}"),
                 (("add #-1, r12", "jl f"), f"dec {H[12]}"), (("add #-1, r12", "jn f"), f"dec {H[12]}"),
                 (("add #0xffff, r4", "jge f"), f"decw {H[4]}"), (("add.b #-1, r12",), f"dec {B[12]}"),
                 (("add.b #0xff, r4",), f"decb {H[4]}"), (("sub #-1, r13", "jge f"), f"inc {H[13]}"),
                 (("sub.b #-1, r14",), f"inc {B[14]}"),
                 # C read: the add itself
                 (("add #-1, r12", "jc f"), f"addw $-1, {H[12]}"), (("add #-1, r12", "addc r13, r14"),
                                                                    f"addw $-1, {H[12]}"),
                 (("add.b #-1, r12", "jnc f"), f"addb $-1, {B[12]}"), (("sub #-1, r13", "jc f"), f"subw $-1, {H[13]}"),
                 # not -1 in the operation's size
                 (("add.b #0xffff, r12",), f"dec {B[12]}"), (("add #0xff, r12",), f"addw $255, {H[12]}")]
        for lines, want in cases:
            with self.subTest(lines=lines):
                self.assertIn(want, code_lines(translate(*lines)))

    def test_c_after_dec_is_not_known(self):
        # round a loop: the carry read before the add in the file
        self.assertIn(f"addw $-1, {H[12]}", code_lines(translate("add r15, r15", "g:", "addc r13, r14",
                                                                          "add #-1, r12", "jmp g")))
        with self.assertRaises(TranslateError):
            translate("add #-1, r12", "call #f", "jc f")


class ClearByXor(unittest.TestCase):
    def test_a_byte_of_zero_into_a_register_is_xor_where_no_bit_in_flags_is_read(self):
        cases = [(("mov.b #0, r12",), f"xor {H[12]}, {H[12]}"), (("clr.b r10",), f"xor {H[10]}, {H[10]}"),
                 (("mov.b #0x100, r13",), f"xor {H[13]}, {H[13]}"), (("mov.b r3, r14",), f"xor {H[14]}, {H[14]}"),
                 # a bit held in FLAGS read later: mov
                 (("tst r13", "clr.b r12", "jeq f"), f"movw $0, {H[12]}"),
                 (("cmp r13, r14", "clr.b r10", "jc f"), f"movw $0, {H[10]}"),
                 # a bit known as a constant is not in FLAGS
                 (("clrc", "clr.b r12", "addc r13, r14"), f"xor {H[12]}, {H[12]}"),
                 # in memory: no xor
                 (("clr.b r4",), f"movw $0, {H[4]}"), (("mov.b #1, r12",), f"movw $1, {H[12]}")]
        for lines, want in cases:
            with self.subTest(lines=lines):
                self.assertIn(want, code_lines(translate(*lines)))


class CodeAlignment(unittest.TestCase):
    def test_code_is_not_aligned_but_data_is(self):
        out = translator.translate_text("\t.text\n\t.p2align 1\nf:\n\tret\n\t.balign 2\ng:\n\tret\n"
                                        '\t.section .text.h,"ax",@progbits\n\t.p2align 2\nh:\n\tret\n'
                                        "\t.data\n\t.p2align 1\nd:\n\t.short 1\n"
                                        '\t.section .rodata,"a",@progbits\n\t.balign 4\ne:\n\t.byte 1\n')
        code = out.split("\t.data")[0]
        self.assertNotIn("align", code)
        self.assertIn("\t.data\n\t.p2align 1\nd:", out)
        self.assertIn("\t.balign 4\ne:", out)

    def test_a_word_at_an_odd_address_is_still_refused(self):
        with self.assertRaises(TranslateError):
            translator.translate_text("\t.text\n\t.p2align 1\nf:\n\tmov &d+1, r12\n\tret\n"
                                      "\t.data\n\t.p2align 1\nd:\n\t.short 1\n")


CLEARS = re.compile(r"^(mov \$0, %[abcd]h|movb \$0, __msp_r\d+\+1)$")


def clears(*lines):
    """How many high bytes the translation of lines clears."""
    return sum(1 for line in code_lines(translate(*lines)) if CLEARS.match(line))


class HighByte(unittest.TestCase):
    def test_the_high_byte_is_cleared_where_it_is_read_before_the_register_is_written_whole(self):
        # (lines, how many high bytes are cleared)
        cases = [
            # dead: written whole first, by a word or a byte operation, or read only as a byte
            (("mov.b @r13, r12", "mov r14, r12", "ret"), 0),
            (("mov.b @r13, r12", "mov.b @r14, r12", "ret"), 1),
            (("mov.b @r13, r12", "sxt r12", "ret"), 0),
            (("mov.b @r13, r12", "cmp.b #1, r12", "jeq g", "mov.b r12, 0(r14)", "push.b r12", "g:", "clr r12", "ret"),
             0),
            (("add.b #1, r4", "rra.b r4", "mov #0, r4", "ret"), 0),
            (("mov.b @r13, r10", "mov r14, r10", "ret"), 0),
            (("mov.b @r13, r12", "g:", "mov r14, r12", "mov #g, r15", "ret"), 0),
            # live: a return, a branch, a call, a word read, a base, a push, swpb, one path of a join, a loop
            (("mov.b @r13, r12", "ret"), 1), (("mov.b @r13, r12", "br r14"), 1),
            (("mov.b @r13, r12", "call #h", "clr r12", "ret"), 1), (("mov.b @r13, r12", "add r12, r14", "ret"), 1),
            (("mov.b @r13, r12", "mov 2(r12), r12", "ret"), 1), (("mov.b @r13, r12", "push r12", "clr r12", "ret"), 1),
            (("mov.b @r13, r12", "swpb r12", "ret"), 1), (("mov.b @r13, r12", "cmp r12, r14", "clr r12", "ret"), 1),
            (("mov.b @r13, r12", "tst r14", "jeq g", "mov r14, r12", "g:", "add r12, r15", "clr r12", "ret"), 1),
            (("g:", "add r12, r15", "mov.b @r13, r12", "jmp g"), 1),
            (("mov.b @r13, r10", "ret"), 1), (("inc.b r12", "ret"), 1), (("rra.b r4", "ret"), 1),
            # known to be 0 already, and the operation leaves it alone
            (("mov.b @r13, r12", "add r12, r14", "add.b #1, r12", "ret"), 1),
            (("mov #5, r12", "add.b #1, r12", "inv.b r12", "rra.b r12", "ret"), 0),
            (("mov #0x105, r12", "add.b #1, r12", "ret"), 1),
            (("clr r12", "mov.b @r13, r12", "ret"), 0),
            (("mov.b #5, r4", "xor.b #3, r4", "ret"), 0), (("mov.b #5, r10", "add.b #1, r10", "ret"), 0),
            (("mov #5, r12", "tst r14", "jeq g", "mov #7, r12", "g:", "add.b #1, r12", "ret"), 0),
            # not known: another path, a label whose address is taken, a call, a step, a word written
            (("mov #5, r12", "tst r14", "jeq g", "mov r15, r12", "g:", "add.b #1, r12", "ret"), 1),
            (("mov #5, r12", "g:", "add.b #1, r12", "mov #g, r14", "ret"), 1),
            (("mov #5, r12", "call #h", "add.b #1, r12", "ret"), 1),
            (("mov #5, r12", "mov @r12+, r13", "add.b #1, r12", "ret"), 1),
            (("mov #5, r12", "swpb r12", "add.b #1, r12", "ret"), 1),
            (("mov #5, r12", "sxt r12", "add.b #1, r12", "ret"), 1),
            (("mov #5, r12", "mov.b r13, r14", "mov r14, r12", "add.b #1, r12", "ret"), 2),
            (("mov #5, r10", "mov.b r13, r10", "ret"), 1),
        ]
        for lines, count in cases:
            with self.subTest(lines=lines):
                self.assertEqual(clears(*lines), count)

    def test_a_byte_from_a_register_into_a_high_byte_of_0_is_moved_alone(self):
        self.assertEqual(code_lines(translate("mov #5, r12", "mov.b r13, r12", "ret"))[1:],
                         [f"movb {B[13]}, {B[12]}", "ret"])
        self.assertEqual(code_lines(translate("mov.b r13, r12", "ret")), [f"mov {H[13]}, {H[12]}", "mov $0, %bh", "ret"])


class AxCopy(unittest.TestCase):
    def test_a_register_in_memory_is_read_from_ax_where_ax_holds_it(self):
        # (lines, an 8086 line wanted, one not wanted): r15 and r4 live in memory, AX holds r15 after its load
        load = ("mov &g, r15",)
        cases = [(load + ("cmp r15, r12", "mov r15, r10"), f"movw %ax, {H[10]}", f"cmpw {H[15]}, {H[12]}"),
                 (load + ("cmp.b r15, r14",), f"cmpb %al, {B[14]}", f"cmpb {H[15]}, {B[14]}"),
                 (load + ("push r15",), "push %ax", f"push {H[15]}"),
                 (load + ("swpb r15",), "xchg %al, %ah", f"mov {H[15]}, %ax"),
                 (load + ("mov.b &g, r4", "add r4, r13"), f"addw %ax, {H[13]}", f"addw {H[4]}, {H[13]}"),
                 # a label that only the instruction before reaches, and the path on past a jump
                 (load + ("h:", "cmp r15, r12"), f"cmpw %ax, {H[12]}", f"cmpw {H[15]}, {H[12]}"),
                 (load + ("tst r12", "jeq h", "cmp r15, r13", "h:"), f"cmpw %ax, {H[13]}", f"cmpw {H[15]}, {H[13]}"),
                 # AX or the register changed, a call, a label reached otherwise
                 (load + ("mov.b &g, r4", "cmp r15, r12"), f"cmpw {H[15]}, {H[12]}", f"cmpw %ax, {H[12]}"),
                 (load + ("inc r15", "cmp r15, r12"), f"cmpw {H[15]}, {H[12]}", f"cmpw %ax, {H[12]}"),
                 (load + ("mov r12, r15", "cmp r15, r12"), f"cmpw {H[15]}, {H[12]}", f"cmpw %ax, {H[12]}"),
                 (load + ("sxt r13", "cmp r15, r12"), f"cmpw {H[15]}, {H[12]}", f"cmpw %ax, {H[12]}"),
                 (load + ("call #h", "cmp r15, r12"), f"cmpw {H[15]}, {H[12]}", f"cmpw %ax, {H[12]}"),
                 (load + ("h:", "cmp r15, r12", "jmp h"), f"cmpw {H[15]}, {H[12]}", f"cmpw %ax, {H[12]}"),
                 (load + ("h:", "cmp r15, r12", "mov #h, r13"), f"cmpw {H[15]}, {H[12]}", f"cmpw %ax, {H[12]}"),
                 (load + ("tst r12", "jeq h", "cmp r15, r13", "h:", "cmp r15, r14"), f"cmpw {H[15]}, {H[14]}",
                  f"cmpw %ax, {H[14]}")]
        for lines, wanted, unwanted in cases:
            with self.subTest(lines=lines):
                out = code_lines(translate(*lines, "ret"))
                self.assertIn(wanted, out)
                self.assertNotIn(unwanted, out)


if __name__ == "__main__":
    unittest.main()
