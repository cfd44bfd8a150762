#!/usr/bin/env python3
"""What the translator must refuse: one table, read by the unit tests
(tests/translator/unit), the forms test (tests/translator/forms) and the list
"What is refused" of translator/README.md, which is rendered from it:

    refusals.py            prints the list as the README holds it
    refusals.py --write    writes it into translator/README.md

Each case is a body of MSP430 lines that stands alone: it defines the labels
it uses, and the status bits it reads are unknown whatever comes before it
(after a call), or known (after clrc) where another bit is the point.
"""

import os
import sys
import textwrap
from dataclasses import dataclass

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "translator", "README.md")
BEGIN = "<!-- rendered from tests/translator/refusals.py: refusals.py --write -->"
END = "<!-- end of the rendered list -->"


@dataclass(frozen=True)
class Refusal:
    lines: tuple          # the body
    line: int             # the line of the body that the error names, from 1
    says: str             # words of the message


def r(text, says, line=None):
    """A case from its lines, separated by "; "; the line named is the only one, or the given one."""
    lines = tuple(text.split("; "))
    if line is None:
        assert len(lines) == 1, text
        line = 1
    return Refusal(lines, line, says)


# (what is refused and why, as the README says it; the cases)
GROUPS = [
    ("PC's value as data, and a move into PC other than a jump, which depend on where the MSP430 code lies", [
        r("mov r0, r12", "where the MSP430 code lies"),
        r("mov 2(r0), r12", "where the MSP430 code lies"),
        r("mov @r0, r12", "where the MSP430 code lies"),
        r("mov @pc+, r12", "where the MSP430 code lies"),
        r("add #4, r0", "add into PC"),
        r("mov.b r12, r0", "a byte move into PC"),
    ]),
    ("Whatever counts MSP430 code bytes, since the 8086 code between two places has another length: the "
     "location counter (`.` or `$`) in code, a code label with an offset or with another code label, in an "
     "operand or a data word, a code label read as data, and a jump, call or branch to a number or to "
     "`label+offset`", [
        r("mov #.+2, r12", ". is an address in the MSP430 code"),
        r("mov .+4, r12", ". is an address in the MSP430 code"),
        r("mov &., r12", ". is an address in the MSP430 code"),
        r("mov #$+2, r12", "$ is an address in the MSP430 code"),
        r("jmp .", ". is an address in the MSP430 code"),
        r("jmp $", "$ is an address in the MSP430 code"),
        r("mov #.Lc+2, r12; .Lc:", "an offset from the code label .Lc", 1),
        r(".Lc:; mov 2+.Lc(r12), r13", "an offset from the code label .Lc", 2),
        r(".Lb:; mov #.Lb-.Lc, r12; .Lc:", "the distance between the code labels .Lb and .Lc", 2),
        r(".Lc:; nop; .section .rodata; .short .Lc+2; .text", "an offset from the code label .Lc", 4),
        r(".section .rodata; .short .Lc-.Lb; .text; .Lb:; nop; .Lc:", "the distance between the code labels", 2),
        r("mov #.La+2, r12; .set .La, .Lc; .Lc:", "an offset from the code label .La", 1),
        r(".set .La, .Lc+2; .Lc:", "an offset from the code label .Lc", 1),
        r("mov #.Lc-2, r12; .Lc:", "an offset from the code label .Lc", 1),
        r("mov #-.Lc, r12; .Lc:", "an offset from the code label .Lc", 1),
        r("mov &.Lc, r12; .Lc:", "reads the MSP430 code as data", 1),
        r(".Lc:; add .Lc, r12", "reads the MSP430 code as data", 2),
        r("call #.Lc+2; .Lc:", "an offset from the code label .Lc", 1),
        r("br #.Lc+4; .Lc:", "an offset from the code label .Lc", 1),
        r("call #0x4400", "only a symbol names a place in the 8086 code"),
        r("br #0x4400", "only a symbol names a place in the 8086 code"),
        r("call #elsewhere+2", "only a symbol names a place in the 8086 code"),
        r("jmp $+4", "must be a label, not $+4"),
        r("jne 6", "must be a label, not 6"),
        r("jmp .+4", "must be a label, not .+4"),
    ]),
    ("A word read or written at an address known to be odd (a number, or a label after an alignment to 2 or "
     "more and data of known size, with an offset): the MSP430 takes the word at the even address below, the 8086 the one at that address", [
        r("mov &.Lg+1, r12; .data; .p2align 1; .Lg:; .short 1, 2; .text", "a word at an odd address", 1),
        r("mov r12, .Lg+3; .data; .p2align 1; .Lg:; .short 1, 2; .text", "a word at an odd address", 1),
        r("add &.Lg-1, r12; .data; .balign 2; .short 0; .Lg:; .short 1; .text", "a word at an odd address", 1),
        r("mov r12, &.Lw+1; .comm .Lw, 4, 2", "a word at an odd address", 1),
        r("mov .Lg+2, r12; .data; .p2align 1; .byte 1, 2, 3; .Lg:; .byte 4; .text", "a word at an odd address", 1),
        r("mov #0x1234, &0x4001", "a word at an odd address"),
    ]),
    ("A jump to a label that is not code in this file", [
        r("jmp nowhere", "not code in this file"),
        r("jmp .Ld; .section .rodata; .Ld:; .short 1; .text", "not code in this file", 1),
    ]),
    ("`x(r3)` (the constant generator's +1 with an offset word that is not read), and R3 as the destination "
     "of anything but `mov`", [
        r("mov 4(r3), r12", "constant generator"),
        r("mov r12, 4(r3)", "constant generator"),
        r("add r12, r3", "into R3"),
        r("cmp r12, r3", "into R3"),
    ]),
    ("Into SR: any instruction but `mov`, `bis` and `bic`; a symbol; a constant that sets a low-power or "
     "reserved bit", [
        r("add #1, r2", "add into SR"),
        r("xor r12, r2", "xor into SR"),
        r("mov #g, sr", "into SR: not a number"),
        r("bis #g, sr", "into SR: not a number"),
        r("mov #0x10, r2", "low-power"),
        r("bis #0x10, r2", "low-power"),
        r("bis #0x0200, r2", "reserved"),
    ]),
    ("A status bit read where it is not known: after a call, at a label whose address is taken, V after "
     "`rrc` and `dadd`, and V after `xor` where an operand needs AX", [
        r("call r13; jc .L_t; .L_t:", "status bit C", 2),
        r("call r13; jeq .L_t; .L_t:", "status bit Z", 2),
        r("call r13; jl .L_t; .L_t:", "status bit N", 2),
        r("call r13; addc r12, r13", "status bit C", 2),
        r("call r13; rrc r12", "status bit C", 2),
        r("call r13; mov r2, r12", "status bit", 2),
        r("cmp r12, r13; call #elsewhere; jeq .L_t; .L_t:", "status bit Z", 3),
        r(".L_t:; jne .L_u; .L_u:; mov #.L_t, r12", "status bit Z", 2),
        r("clrc; rrc r13; jge .L_t; .L_t:", "status bit V", 3),
        r("clrc; rrc r13; mov r2, r14", "status bit V", 3),
        r("clrc; dadd r12, r13; jl .L_t; .L_t:", "status bit V", 3),
        r("clrc; dadd.b r12, r13; push r2", "status bit V", 3),
        r("xor @r10, 2(r13); jge .L_t; .L_t:", "xor whose V is read, with an operand that needs AX", 1),
    ]),
    ("What is not MSP430 assembly as clang writes it: an unknown instruction or size, a wrong number or kind "
     "of operands, an operand that is not a register where one must be", [
        r("frob r12", "unknown instruction"),
        r("mov.q r12, r13", "unknown instruction"),
        r("mov.x r12, r13", "unknown instruction"),
        r("jne.b .L_t; .L_t:", "a jump takes one label", 1),
        r("jmp .L_t, .L_u; .L_t:; .L_u:", "a jump takes one label", 1),
        r("nop r12", "takes no operand"),
        r("inc r12, r13", "takes one operand"),
        r("mov r12", "takes 2 operand"),
        r("push #3, r12", "takes 1 operand"),
        r("swpb.b r12", "no byte form"),
        r("ret.b", "no byte form"),
        r("mov r12, #4", "not a destination"),
        r("mov r12, @r13", "not a destination"),
        r("rra #4", "not a destination"),
        r("mov @r16+, r13", "not a register"),
        r("mov r12, 4(r16)", "not a register"),
    ]),
    ("A directive it does not know, a quoted symbol name, an expression other than numbers and symbols joined "
     "by `+` and `-`, an instruction outside a code section", [
        r(".org 0x100", "directive not known: .org"),
        r('mov &"x y", r12', "expression not understood"),
        r("mov #1*2, r12", "expression not understood"),
        r("mov #lo8(f), r12", "expression not understood"),
        r("mov &fx_data+2*3, r12", "expression not understood"),
        r(".section .rodata; mov r12, r13; .text", "an instruction outside a code section", 2),
    ]),
]

CASES = [case for _, cases in GROUPS for case in cases]


def written(case):
    """The body on one line: a label beside what follows it, the lines apart by "; "."""
    out = ""
    for text in case.lines:
        out += text + (" " if text.endswith(":") else "; ")
    return out.rstrip("; ")


def rendered():
    """The README's list."""
    out = []
    for summary, cases in GROUPS:
        item = f"- {summary}: " + ", ".join(f"`{written(case)}`" for case in cases) + "."
        out.extend(textwrap.wrap(item, 76, subsequent_indent="  ", break_on_hyphens=False, break_long_words=False))
    return "\n".join(out)


def readme_list(text):
    """The list as the README holds it, between its markers."""
    begin, end = text.index(BEGIN) + len(BEGIN), text.index(END)
    return text[begin:end].strip("\n")


def main(argv):
    if argv == ["--write"]:
        with open(README, encoding="utf-8") as f:
            text = f.read()
        begin, end = text.index(BEGIN) + len(BEGIN), text.index(END)
        with open(README, "w", encoding="utf-8") as f:
            f.write(text[:begin] + "\n" + rendered() + "\n" + text[end:])
    elif argv:
        print(__doc__, file=sys.stderr)
        return 2
    else:
        print(rendered())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
