"""The translator's small savings, each where its analysis proves it and
nowhere else: what it chooses on either side of the line. What the code
means is checked under DOS against the MSP430 simulator (tests/translator/forms,
arith, csmith)."""

import os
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


if __name__ == "__main__":
    unittest.main()
