"""translator/isa.py's tables against the MSP430 family user's guide (TI
SLAU144, the instruction set): the core instructions' operands and byte
forms, the emulated instructions as the core ones they stand for, and the
jumps with their aliases."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "translator"))

import isa  # noqa: E402
from isa import TranslateError, number_value  # noqa: E402
from test_translator import translate  # noqa: E402
import rules  # noqa: E402

# the core instructions: (operands, whether a .B form exists)
CORE = {
    **{op: (2, True) for op in ("mov", "add", "addc", "sub", "subc", "cmp", "dadd", "bit", "bic", "bis", "xor",
                                "and")},
    "rrc": (1, True), "rra": (1, True), "push": (1, True),
    "swpb": (1, False), "sxt": (1, False), "call": (1, False),
    "reti": (0, False),
}
# the emulated instructions as the guide writes them, with dst for their operand
EMULATED = {
    "adc": "addc #0, dst", "dadc": "dadd #0, dst", "dec": "sub #1, dst", "decd": "sub #2, dst",
    "inc": "add #1, dst", "incd": "add #2, dst", "sbc": "subc #0, dst", "inv": "xor #0xffff, dst",
    "rla": "add dst, dst", "rlc": "addc dst, dst", "tst": "cmp #0, dst", "clr": "mov #0, dst",
    "pop": "mov @sp+, dst", "br": "mov dst, pc",
    "ret": "mov @sp+, pc", "nop": "mov #0, r3",
    "clrc": "bic #1, sr", "clrz": "bic #2, sr", "clrn": "bic #4, sr",
    "setc": "bis #1, sr", "setz": "bis #2, sr", "setn": "bis #4, sr",
    "dint": "bic #8, sr", "eint": "bis #8, sr",
}
# those with a .B form (the guide's table marks them .B)
EMULATED_BYTE = {"adc", "dadc", "dec", "decd", "inc", "incd", "sbc", "inv", "rla", "rlc", "tst", "clr", "pop"}
# each jump and its aliases, and the 8086 jump for it after cmp, whose C is "no borrow", CF "borrow"
JUMPS_AFTER_CMP = {
    "jeq": "je", "jz": "je", "jne": "jne", "jnz": "jne", "jc": "jnc", "jhs": "jnc", "jnc": "jc", "jlo": "jc",
    "jn": "js", "jge": "jge", "jl": "jl", "jmp": "jmp",
}


def parsed(mnemonic, operands):
    return isa.parse_instruction(1, mnemonic, operands)


def meaning(insn):
    """What an instruction does, whatever it was written as: its operands by mode, register and value."""
    def operand(op):
        if op is None:
            return None
        value = number_value(op.expr)
        return op.mode, op.reg, (value & 0xFFFF if value is not None else op.expr)
    return insn.op, insn.byte, operand(insn.src), operand(insn.dst)


class InstructionSet(unittest.TestCase):
    def test_core_operands_and_byte_forms(self):
        samples = {0: "", 1: "r12", 2: "r12, r13", 3: "r12, r13, r14"}
        for op, (count, has_byte) in CORE.items():
            for given in range(4):
                with self.subTest(op=op, operands=given):
                    if given == count:
                        self.assertEqual(parsed(op, samples[given]).op, op)
                    else:
                        self.assertRaises(TranslateError, parsed, op, samples[given])
            with self.subTest(op=op + ".b"):
                if has_byte:
                    self.assertTrue(parsed(op + ".b", samples[count]).byte)
                else:
                    self.assertRaises(TranslateError, parsed, op + ".b", samples[count])

    def test_emulated_as_their_core_instruction(self):
        for op, core in EMULATED.items():
            for byte in (False, True):
                name = op + (".b" if byte else "")
                with self.subTest(op=name):
                    operand = "" if "dst" not in core else "r12"
                    if byte and op not in EMULATED_BYTE:
                        self.assertRaises(TranslateError, parsed, name, operand)
                        continue
                    core_op, _, core_operands = core.replace("dst", "r12").partition(" ")
                    want = parsed(core_op + (".b" if byte else ""), core_operands)
                    got = parsed(name, operand)
                    self.assertEqual(meaning(got), meaning(want))
                    self.assertEqual(got.text.split()[0], name)      # the comment of the output shows it as written

    def test_each_jump_and_alias_after_cmp(self):
        for jump, x86_jump in JUMPS_AFTER_CMP.items():
            with self.subTest(jump=jump):
                out = translate("cmp r12, r13", f"{jump} f")
                self.assertIn(f"\n\t{x86_jump} f\n", out)


ALL = "CZNV"


class StatusEffect(unittest.TestCase):
    """The status bits an instruction reads and writes, for liveness: SR as an operand."""

    CASES = [
        # (instruction, reads, writes)
        ("mov r12, r13", "", ""), ("add r12, r13", "", ALL), ("addc r12, r13", "C", ALL),
        ("mov r2, r12", ALL, ""),                       # SR read as a value
        ("mov @r2, r12", "", ""), ("mov @r2+, r12", "", ""), ("mov 2(r2), r12", "", ""),  # 4, 8, &2
        ("cmp #1, r2", ALL, ALL), ("bit #2, r2", ALL, ALL), ("cmp r12, r2", ALL, ALL),
        ("cmp r12, 2(r2)", "", ALL),                    # &2, a word of memory
        ("mov #1, r2", "", ALL), ("mov r12, r2", "", ALL), ("mov.b #0, r2", "", ALL),
        ("bis #1, r2", "", "C"), ("bic #6, r2", "", "ZN"), ("bis #0x100, r2", "", "V"), ("bic #8, r2", "", ""),
        ("bis.b #1, r2", "", "CV"),                    # a byte write clears the high byte, and V in it
        ("bis r12, r2", ALL, ALL), ("bic r12, r2", ALL, ALL),  # the bits not cleared or set stay
        ("add r2, r12", ALL, ALL),
    ]

    def test_each(self):
        for text, reads, writes in self.CASES:
            with self.subTest(insn=text):
                mnemonic, _, operands = text.partition(" ")
                got = rules.status_effect(parsed(mnemonic, operands))
                self.assertEqual(got, (frozenset(reads), frozenset(writes)))


if __name__ == "__main__":
    unittest.main()
