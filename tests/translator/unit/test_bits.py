"""The pass that makes SR, read as data, from only the bits read later
(translator/bits.py): the bits its analyses find on small programs, each
where a fault of the analysis gives other bits, and the 8086 code it makes
for one bit, as pins. What that code does is tested under DOS against the
MSP430 simulator (the forms test's status-bit table: SR read for one bit)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "translator"))
sys.dont_write_bytecode = True

import bits  # noqa: E402
import msp430_to_8086 as translator  # noqa: E402
from pins import code_lines, pin  # noqa: E402
from test_translator import check_pins  # noqa: E402

ALL = 0xFFFF


def demand(text, returns=None, reads=None):
    """The bits of the file's one read of SR that count."""
    program = translator.Program(translator.group_saves(translator.parse(text)))
    analysis = bits.Analysis(program, program.globals, program.references, program.liveness(), returns, reads)
    (found,) = analysis.sr_demands().values()
    return found


def program(main, *routines):
    """A file: the global main, then routines, each its lines after its label."""
    text = "\t.text\n\t.globl main\nmain:\n" + "".join(f"\t{line}\n" for line in main)
    for name, *lines in routines:
        text += f"{name}:\n" + "".join(f"\t{line}\n" if not line.endswith(":") else f"{line}\n" for line in lines)
    return text


# f: r12 = (r12 == 0), as clang writes it: Z into bit 1 of r13, shifted to bit 0, r12 = 1 & ~r13
IS_ZERO = ("f", "tst r12", "mov r2, r13", "rra r13", "mov #1, r12", "bic r13, r12", "ret")
# h writes r13 before it reads it
WRITES_R13 = ("h", "clr r13", "ret")

# (what, the file, the callers outside that are declared, the bits of the SR read that count)
CASES = [
    # returns: r13 is left holding SR >> 1, read whole where a caller may read r13
    ("the one caller writes r13 after the return", program(["call #f", "clr r13", "ret"], IS_ZERO), None, 0x0002),
    ("a caller reads r13 after the return", program(["call #f", "mov r13, &out", "clr r13", "ret"], IS_ZERO),
     None, 0xFFFE),
    ("a return to the caller of main, who is not seen", program(["call #f", "ret"], IS_ZERO), None, 0xFFFE),
    ("main's caller declared to read r12 alone", program(["call #f", "ret"], IS_ZERO), {"main": [12]}, 0x0002),
    ("main's caller declared to read r13", program(["call #f", "ret"], IS_ZERO), {"main": [12, 13]}, 0xFFFE),
    ("f's address taken", program(["mov #f, r14", "call #f", "clr r13", "ret"], IS_ZERO), None, 0xFFFE),
    ("f global", program(["call #f", "clr r13", "ret"], IS_ZERO).replace("main:", ".globl f\nmain:"),
     None, 0xFFFE),
    ("f also named in data", program(["call #f", "clr r13", "ret"], IS_ZERO) + "\t.data\n\t.short f\n",
     None, 0xFFFE),
    ("code that runs off its section's end", program(["call #f", "clr r13", "ret"], IS_ZERO) +
     '\t.section .text.g,"ax",@progbits\ng:\n\tcall #ext\n', None, 0xFFFE),
    ("a conditional jump at its section's end, past which control may run on",
     program(["cmp r12, r13", "mov r2, r14", ".L1:", "tst r12", "jne .L1"]), None, ALL),
    ("f reached by a jump from main too", program(["call #f", "clr r13", "tst r12", "jeq f", "ret"], IS_ZERO),
     None, 0xFFFE),
    # calls
    ("a call to a routine of the file that writes r13 first",
     program(["tst r12", "mov r2, r13", "call #h", "ret"], WRITES_R13), None, 0),
    ("a call to a routine that is not seen", program(["tst r12", "mov r2, r13", "call #ext", "clr r13", "ret"]),
     None, ALL),
    ("a call through a register that holds h or k, which write r13 first",
     program(["mov #h, r5", "tst r14", "jeq .L1", "mov #k, r5", ".L1:", "tst r12", "mov r2, r13", "call r5",
              "ret"], WRITES_R13, ("k", "mov #4, r13", "ret")), None, 0),
    ("a call through a register that holds h, or what is read from memory",
     program(["mov #h, r5", "tst r14", "jeq .L1", "mov &p, r5", ".L1:", "tst r12", "mov r2, r13", "call r5",
              "ret"], WRITES_R13), None, ALL),
    ("a call through r5, kept by the routines called in the loop",
     program(["mov #h, r5", ".L1:", "tst r12", "mov r2, r13", "call r5", "call #ext", "jmp .L1"], WRITES_R13),
     None, 0),
    ("a routine passed its callee in r12", program(["mov #h, r12", "call #g", "clr r13", "ret"],
                                                   ("g", "mov r12, r9", "tst r14", "mov r2, r13", "call r9", "ret"),
                                                   WRITES_R13), None, 0),
    # the bits of the value that count, instruction by instruction
    ("bic of SR from a register that holds 1", program(["mov #1, r12", "cmp r13, r14", "bic r2, r12", "ret"]),
     None, 0x0001),
    ("bic of SR from a register that holds 1 or 2 (a join)",
     program(["mov #1, r12", "tst r14", "jeq .L1", "mov #2, r12", ".L1:", "cmp r13, r14", "bic r2, r12", "ret"]), None, 0x0003),
    ("bic of SR from a register read from memory", program(["mov &p, r12", "cmp r13, r14", "bic r2, r12", "ret"]), None, ALL),
    ("a byte: V is not in it", program(["cmp r12, r14", "mov.b r2, r13", "and #0x0101, r13", "ret"]), None, 0x0001),
    ("and with V's bit", program(["cmp r12, r13", "mov r2, r14", "and #0x0100, r14", "ret"]), None, 0x0100),
    ("swpb, then bit 0", program(["cmp r12, r13", "mov r2, r14", "swpb r14", "and #1, r14", "ret"]), None, 0x0100),
    ("rra twice, then bit 0", program(["cmp r12, r13", "mov r2, r14", "rra r14", "rra r14", "and #1, r14", "ret"]), None, 0x0004),
    ("rra whose C is read", program(["cmp r12, r14", "mov r2, r13", "rra r13", "adc r12", "and #1, r13", "ret"]), None, ALL),
    ("a sum's bit 2: the bits below it carry", program(["cmp r12, r13", "mov r2, r14", "add r14, r14", "and #4, r14", "ret"]),
     None, 0x0007),
    ("and whose Z is read", program(["cmp r12, r13", "mov r2, r14", "and #2, r14", "jeq .L1", "mov #5, r12", ".L1:", "clr r14",
                                     "ret"]), None, 0x0002),
    ("bit 3, GIE", program(["cmp r12, r13", "mov r2, r14", "and #8, r14", "ret"]), None, 0x0008),
    ("SR pushed", program(["cmp r12, r13", "push r2", "pop r14", "ret"]), None, ALL),
    ("a loop that reads r13 whole after its and", program(["cmp r12, r14", "mov r2, r13", "jmp .L2", ".L1:", "mov r13, &out",
                                                           ".L2:", "and #1, r13", "jne .L1", "ret"]), None, 0x0001),
]


class Demands(unittest.TestCase):
    def test_the_bits_that_count(self):
        for what, text, returns, want in CASES:
            with self.subTest(what):
                self.assertEqual(hex(demand(text, returns)), hex(want))

    def test_sr_is_made_whole_only_where_more_than_one_bit_counts(self):
        for what, text, returns, want in CASES:
            with self.subTest(what):
                out = translator.translate_text(text, returns)
                one = want == 0 or want in (0x0001, 0x0002, 0x0004, 0x0100)
                self.assertEqual("call __msp_sr_get" in out, not one)
                self.assertEqual("__msp_sr_get:" in out, not one)

    def test_no_code_where_no_bit_counts(self):
        text = program(["tst r12", "mov r2, r13", "call #h", "ret"], WRITES_R13)
        self.assertEqual(code_lines(translator.translate_text(text))[:3], ["test %bx, %bx", "call h", "ret"])

    def test_only_the_bits_that_count_are_read(self):
        # inc leaves C unknown, so it stands for add #1 only where C is not read: a read of SR for Z
        # alone lets it, a read of the whole word does not
        one = code_lines(translator.translate_text(program(["inc r12", "mov r2, r13", "rra r13", "and #1, r13",
                                                            "ret"])))
        whole = code_lines(translator.translate_text(program(["inc r12", "mov r2, r13", "ret"])))
        self.assertEqual((one[0], whole[0]), ("inc %bx", "addw $1, %bx"))


class Code(unittest.TestCase):
    # one bit from where it is held: C in CF (add), not in CF (cmp), as not Z (and), a known bit;
    # Z, N and V by a jump; into BX, CX, SI, a register in memory; the FLAGS kept where a bit is read
    # after; the complement for bic
    PINS = [pin(*lines) for lines in (
        ("add r12, r13", "mov r2, r14", "and #1, r14"), ("cmp r12, r13", "mov r2, r14", "and #1, r14"),
        ("and r12, r13", "mov r2, r14", "and #1, r14"), ("clrc", "mov r2, r14", "and #1, r14"),
        ("cmp r12, r13", "mov r2, r10", "and #1, r10"), ("cmp r12, r13", "mov r2, r4", "and #1, r4"),
        ("tst r12", "mov r2, r13", "rra r13", "and #1, r13"), ("tst r12", "mov r2, r9", "rra r9", "and #1, r9"),
        ("tst r12", "mov r2, r4", "rra r4", "and #1, r4"),
        ("tst r12", "mov r2, r13", "rra r13", "rra r13", "and #1, r13"),
        ("tst r12", "mov r2, r13", "swpb r13", "and #1, r13"),
        ("tst r12", "mov r2, r13", "mov #2, r14", "bic r13, r14", "clr r13", "jeq f"),
        ("cmp r12, r13", "mov r2, r14", "mov #1, r15", "bic r14, r15", "clr r14", "jeq f"),
        ("cmp r12, r13", "mov #1, r14", "bic r2, r14"), ("cmp r12, r13", "mov #1, r4", "bic r2, r4"),
        ("tst r12", "mov #2, r14", "bic r2, r14", "jeq f"))]

    def test_each(self):
        check_pins(self, self.PINS)


if __name__ == "__main__":
    unittest.main()
