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
