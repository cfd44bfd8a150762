"""Exact-line pins of the 8086 code chosen where several codes would be right.

A test names its MSP430 lines with pin(...); what the translator must write
for them is kept in pins.json, which update_pins rewrites from the
translator after a deliberate change of code shape (then review its diff).
A pin whose shape is the point in itself (an 8086 rule, a form's cost) is
marked(...): its lines stay in the test, and update_pins only reports it.
"""

import json
import os
import re
import sys
from dataclasses import dataclass

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "translator"))
sys.dont_write_bytecode = True

import msp430_to_8086 as translator  # noqa: E402

STORE = os.path.join(HERE, "pins.json")


def translate(*lines):
    return translator.translate_text("\t.text\nf:\n" + "\n".join(lines) + "\n")


def code_lines(out):
    """The 8086 instructions of a translation, without directives, labels and comments."""
    return [line.strip() for line in out.splitlines() if line.startswith("\t") and not line.startswith(("\t.", "\t#"))]


@dataclass(frozen=True)
class Pin:
    lines: tuple          # MSP430 lines, in translate()'s frame

    @property
    def key(self):
        return "; ".join(self.lines)

    def got(self):
        return code_lines(translate(*self.lines))


@dataclass(frozen=True)
class Marked(Pin):
    want: tuple = ()
    why: str = ""


PINS = []                 # every pin the tests name, in the order they name them
MARKED = []


def pin(*lines):
    made = Pin(tuple(lines))
    PINS.append(made)
    return made


def marked(lines, want, why):
    made = Marked(tuple(lines), tuple(want), why)
    MARKED.append(made)
    return made


def load():
    if not os.path.exists(STORE):
        return {}
    with open(STORE, encoding="utf-8") as f:
        return json.load(f)


def want(p, store):
    """What the pin holds: a marked pin's own lines, else pins.json's."""
    if isinstance(p, Marked):
        return list(p.want)
    return store.get(p.key)


# The README's table of registers is a pin of x86.HOME too: update_pins writes its
# column of 8086 registers; a register moved into or out of memory needs a hand.
README = os.path.join(HERE, "..", "..", "..", "translator", "README.md")
ROW = re.compile(r"^\| (r\d+(?:-r\d+)?(?:, r\d+(?:-r\d+)?)*)(?: \(\w+\))? \| ([^|]+) \|", re.M)


def readme_homes(text):
    """{MSP430 register: ("reg", 8086 register) or ("mem", word)} as the README's table gives them."""
    homes = {}
    for names, where in ROW.findall(text):
        regs = []
        for part in names.split(", "):
            first, _, last = part.partition("-")
            regs += range(int(first[1:]), int((last or first)[1:]) + 1)
        for reg in regs:
            if reg in (0, 2, 3):
                continue           # PC, SR and CG have no home but IP, FLAGS and nothing
            if where.startswith("words in memory"):
                homes[reg] = ("mem", f"__msp_r{reg}")
            else:
                homes[reg] = ("reg", where.strip().lower())
    return homes


def readme_with_homes(text, home_of):
    """The README with the 8086 register of each register that has one as home_of gives it,
    or None where a register's kind of home changed."""
    for reg, (kind, _) in readme_homes(text).items():
        if home_of(reg)[0] != kind:
            return None

    def row(match):
        names, where = match.groups()
        if "," in names or "-" in names or int(names[1:]) in (0, 2, 3) or home_of(int(names[1:]))[0] != "reg":
            return match.group(0)
        return match.group(0).replace(f"| {where} |", f"| {home_of(int(names[1:]))[1].upper()} |")
    return ROW.sub(row, text)
