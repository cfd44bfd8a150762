"""translator/flags.py's tables against the 8086 as Intel's manual describes
it: which FLAGS bits each instruction writes, and which bits each holding of
an MSP430 status bit reads, so that an instruction spoils exactly the
holdings that read a bit it writes."""

import functools
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "translator"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "forms"))
sys.dont_write_bytecode = True

import flags as F  # noqa: E402
import msp430_to_8086 as translator  # noqa: E402
import x86  # noqa: E402
import cases as K  # noqa: E402
import forms  # noqa: E402

ARITHMETIC = {"CF", "PF", "AF", "ZF", "SF", "OF"}
# The FLAGS bits each instruction writes (set, cleared or left undefined), from
# the instruction reference of Intel's 8086 manual; size suffixes b and w aside
WRITES = {
    **{op: ARITHMETIC for op in ("add", "adc", "sub", "sbb", "cmp", "neg", "and", "or", "xor", "test",
                                 "shl", "sal", "shr", "sar", "daa", "das", "mul", "imul")},
    **{op: ARITHMETIC - {"CF"} for op in ("inc", "dec")},
    **{op: {"CF", "OF"} for op in ("rcl", "rcr", "rol", "ror")},
    **{op: {"CF"} for op in ("clc", "stc", "cmc")},
    "popf": ARITHMETIC | {"TF", "IF", "DF"},
    **{op: {"IF"} for op in ("cli", "sti")},
    **{op: set() for op in ("mov", "xchg", "lea", "push", "pop", "pushf", "not", "cbw", "cwd", "call",
                            "ret", "jmp", "nop", "lahf", "int")},
    **{"j" + cc: set() for cc in ("c", "nc", "z", "nz", "e", "ne", "s", "ns", "o", "no", "l", "ge", "le", "g",
                                  "b", "ae", "be", "a")},
}
# The FLAGS bits each holding of flags.py reads: NZF is C as not-ZF with CF 0
READS = {"CF": {"CF"}, "NCF": {"CF"}, "NZF": {"ZF", "CF"}, "ZF": {"ZF"}, "SF": {"SF"}, "OF": {"OF"}}


def mnemonic(text):
    word = text.split()[0]
    if word not in WRITES and word[-1] in "bw" and word[:-1] in WRITES:
        word = word[:-1]
    return word


def spoiled_by(op):
    """The holdings whose bit the instruction writes."""
    return {holding for holding, bits in READS.items() if bits & WRITES[op]}


@functools.lru_cache(maxsize=None)
def emitted_effects():
    """{effect: the instructions emitted with it} over one case of every form of the forms
    test, leaving out what lies between a pushf and its popf, where FLAGS are put back; and
    the translations."""
    used = {}
    outputs = []
    original = x86.Code.emit

    def recording(self, text, effect="none"):
        op = mnemonic(text)
        if op == "pushf":
            self.bracketed = True
        elif op == "popf":
            self.bracketed = False
        elif not getattr(self, "bracketed", False):
            used.setdefault(effect, set()).add(op)
        original(self, text, effect)

    x86.Code.emit = recording
    try:
        seen = set()
        for case in K.all_cases():
            if case.form in seen:
                continue
            seen.add(case.form)
            # in the forms test's own frame, where every form translates: any error here is a fault
            text = "\n".join(forms.HEADER + forms.case_code(case) + ["\t.section\t.rodata",
                                                                   f"\t.word\tfx_case_{case.id}", ""])
            outputs.append(translator.translate_text(text))
    finally:
        x86.Code.emit = original
    return used, outputs


class Spoils(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.used, cls.outputs = emitted_effects()

    def test_in_flags_are_the_holdings_that_read_flags(self):
        self.assertEqual(set(F.IN_FLAGS), set(READS))
        self.assertEqual(len(F.IN_FLAGS), len(READS))

    def test_each_effect_spoils_what_its_instructions_write(self):
        # every entry is used, and spoils what the instructions emitted with it reach, and no more
        self.assertEqual(set(self.used), set(F.SPOILS))
        for effect, ops in self.used.items():
            with self.subTest(effect=effect, ops=sorted(ops)):
                self.assertLessEqual(ops, set(WRITES), "an instruction the table here lacks")
                self.assertEqual(set().union(*(spoiled_by(op) for op in ops)), set(F.SPOILS[effect]))

    def test_spoiled_holdings_become_unknown_and_others_stay(self):
        for effect, spoiled in F.SPOILS.items():
            with self.subTest(effect=effect):
                state = dict(zip(F.FLAGS, ("CF", "ZF", "SF", "OF")))
                code = x86.Code(None, None, state, set(), None)
                code.emit("nop", effect)
                self.assertEqual({f: h for f, h in code.state.items() if h is not None},
                                 {f: h for f, h in state.items() if h not in spoiled})


RUNTIME = os.path.join(os.path.dirname(__file__), "..", "..", "..", "translator", "runtime")
# The 8086's own rules, whose shape is the point: the 80286 and later push SP as it was before
# the decrement; idiv traps on the 8086 where the quotient is -32768 and not later; the 8086
# shifts by all of CL, later processors by its low five bits
BREAKS_A_RULE = re.compile(r"^\s*(?:\w+:\s*)?(push\s+%sp\b|idiv|(?:sh|sa|ro|rc)[lr][bw]?\s+%cl\b)", re.M)


class EightySixRules(unittest.TestCase):
    def test_no_translation_and_no_routine_breaks_one(self):
        texts = [("the forms", "\n".join(emitted_effects()[1]))]
        for name in sorted(os.listdir(RUNTIME)):
            with open(os.path.join(RUNTIME, name), encoding="utf-8") as f:
                texts.append((name, f.read()))
        for name, text in texts:
            with self.subTest(name=name):
                self.assertEqual(BREAKS_A_RULE.findall(text), [])
        # the pattern finds what it is for
        self.assertEqual(len(BREAKS_A_RULE.findall("\tpush %sp\n\tidivw %cx\n1:\tshl %cl, %ax\n\trcrb %cl, %al\n")),
                         4)


if __name__ == "__main__":
    unittest.main()
