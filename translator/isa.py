from __future__ import annotations

"""The MSP430 side: registers, operands, and the instruction set as a table.

Every core instruction and every emulated one that the MSP430 assemblers
accept is here; an emulated instruction is recorded as the core instruction
it stands for, so that the rest of the translator knows only the core.
"""

import re
from dataclasses import dataclass

PC, SP, SR, CG = 0, 1, 2, 3

REGISTER_NAMES = {"pc": PC, "sp": SP, "sr": SR, "cg": CG}
REGISTER_NAMES.update({f"r{n}": n for n in range(16)})

# The four status bits that instructions set and test, by their bit in SR.
C, Z, N, V = "C", "Z", "N", "V"
FLAGS = (C, Z, N, V)
SR_BIT = {C: 0x0001, Z: 0x0002, N: 0x0004, V: 0x0100}
SR_GIE = 0x0008           # general interrupt enable
SR_LOW_POWER = 0x00F0     # CPUOFF, OSCOFF, SCG0, SCG1

HERE = (".", "$")         # the location counter, as GNU as and LLVM write it
COUNTS = "counts MSP430 code bytes, which the 8086 code does not keep"


class TranslateError(Exception):
    """What cannot be translated with certainty, with the line it is on."""

    def __init__(self, line, message):
        super().__init__(message)
        self.line = line
        self.message = message


@dataclass(frozen=True)
class Operand:
    """One operand as written. mode is one of
    reg      Rn
    indexed  x(Rn)
    symbolic x, an address the assembler makes PC-relative
    absolute &x
    indirect @Rn
    autoinc  @Rn+
    immediate #x
    """
    mode: str
    reg: int | None = None      # the register, or the base register of x(Rn), @Rn, @Rn+
    expr: str | None = None     # the immediate, the address, or the offset of x(Rn)
    text: str = ""

    @property
    def symbol(self):
        """The symbol that the expression is alone, or None."""
        return self.expr if self.expr and _SYMBOL.match(self.expr) else None


@dataclass
class Instruction:
    """A core instruction: op, byte (the .b form), src and dst operands."""
    op: str
    byte: bool
    src: Operand | None
    dst: Operand | None
    line: int
    text: str


# An expression the translator passes to GNU as unchanged: numbers,
# symbols, and + or - between them. Anything else may mean something
# else to the other assembler, so it is refused.
_TERM = r"(?:0x[0-9a-fA-F]+|[0-9]+|[A-Za-z_.$][\w.$]*)"
EXPR = re.compile(rf"^[-+]?{_TERM}(?:\s*[-+]\s*{_TERM})*$")
_SYMBOL = re.compile(r"^[A-Za-z_.$][\w.$]*$")
_NUMBER_EXPR = re.compile(r"^[-+]?(?:0x[0-9a-fA-F]+|[0-9]+)(?:\s*[-+]\s*(?:0x[0-9a-fA-F]+|[0-9]+))*$")


def check_expr(line, expr):
    expr = expr.strip()
    if not EXPR.match(expr):
        raise TranslateError(line, f"expression not understood: {expr}")
    return expr


def number_value(expr):
    """The value of an expression of numbers alone, or None."""
    if expr is None or not _NUMBER_EXPR.match(expr):
        return None
    value = 0
    for sign, term in re.findall(r"([-+]?)\s*(0x[0-9a-fA-F]+|[0-9]+)", expr):
        value += -int(term, 0) if sign == "-" else int(term, 0)
    return value


def parse_register(text):
    return REGISTER_NAMES.get(text.strip().lower())


_INDEXED = re.compile(r"^(.*)\(\s*([A-Za-z0-9]+)\s*\)$")


def parse_operand(line, text):
    text = text.strip()
    if not text:
        raise TranslateError(line, "missing operand")
    if text.startswith("#"):
        return Operand("immediate", expr=check_expr(line, text[1:]), text=text)
    if text.startswith("&"):
        return Operand("absolute", expr=check_expr(line, text[1:]), text=text)
    if text.startswith("@"):
        autoinc = text.endswith("+")
        reg = parse_register(text[1:-1] if autoinc else text[1:])
        if reg is None:
            raise TranslateError(line, f"not a register: {text}")
        return Operand("autoinc" if autoinc else "indirect", reg=reg, text=text)
    reg = parse_register(text)
    if reg is not None:
        return Operand("reg", reg=reg, text=text)
    match = _INDEXED.match(text)
    if match:
        reg = parse_register(match.group(2))
        if reg is None:
            raise TranslateError(line, f"not a register: {match.group(2)}")
        offset = match.group(1).strip() or "0"
        return Operand("indexed", reg=reg, expr=check_expr(line, offset), text=text)
    return Operand("symbolic", expr=check_expr(line, text), text=text)


def constant_value(operand):
    """The number that a source operand gives as a constant, or None (none, or a symbol's)."""
    return number_value(constant_of(operand)) if operand is not None else None


def constant_of(operand):
    """The value a source operand gives without reading memory or a register
    that holds data: an immediate, or one of the constant generator's forms
    (R3 and the indirect forms of R2). None for any other operand."""
    if operand.mode == "immediate":
        return operand.expr
    if operand.reg == CG and operand.mode == "reg":
        return "0"
    if operand.reg == CG and operand.mode == "indirect":
        return "2"
    if operand.reg == CG and operand.mode == "autoinc":
        return "-1"
    if operand.reg == SR and operand.mode == "indirect":
        return "4"
    if operand.reg == SR and operand.mode == "autoinc":
        return "8"
    return None


# The core instructions: how many operands each takes, whether a .b form
# exists, which status bits it reads, and which it writes.
@dataclass(frozen=True)
class Core:
    operands: int         # 2: src, dst; 1: dst (or src for push and call); 0
    has_byte: bool
    reads: frozenset
    writes: frozenset


ALL = frozenset(FLAGS)
NONE = frozenset()
CORE = {
    "mov": Core(2, True, NONE, NONE),
    "add": Core(2, True, NONE, ALL),
    "addc": Core(2, True, frozenset({C}), ALL),
    "sub": Core(2, True, NONE, ALL),
    "subc": Core(2, True, frozenset({C}), ALL),
    "cmp": Core(2, True, NONE, ALL),
    "dadd": Core(2, True, frozenset({C}), ALL),
    "bit": Core(2, True, NONE, ALL),
    "bic": Core(2, True, NONE, NONE),
    "bis": Core(2, True, NONE, NONE),
    "xor": Core(2, True, NONE, ALL),
    "and": Core(2, True, NONE, ALL),
    "rrc": Core(1, True, frozenset({C}), ALL),
    "rra": Core(1, True, NONE, ALL),
    "swpb": Core(1, False, NONE, NONE),
    "sxt": Core(1, False, NONE, ALL),
    "push": Core(1, True, NONE, NONE),
    "call": Core(1, False, NONE, ALL),
    "reti": Core(0, False, NONE, ALL),
}

# The jumps, by the status bits they test.
JUMPS = {
    "jmp": NONE,
    "jne": frozenset({Z}), "jnz": frozenset({Z}),
    "jeq": frozenset({Z}), "jz": frozenset({Z}),
    "jnc": frozenset({C}), "jlo": frozenset({C}),
    "jc": frozenset({C}), "jhs": frozenset({C}),
    "jn": frozenset({N}),
    "jge": frozenset({N, V}),
    "jl": frozenset({N, V}),
}
JUMP_ALIASES = {"jnz": "jne", "jz": "jeq", "jlo": "jnc", "jhs": "jc"}

# The emulated instructions: the core instruction each stands for, with
# "dst" for its one operand. Their .b forms are those of the core.
EMULATED = {
    "adc": ("addc", "#0", "dst"),
    "dadc": ("dadd", "#0", "dst"),
    "dec": ("sub", "#1", "dst"),
    "decd": ("sub", "#2", "dst"),
    "inc": ("add", "#1", "dst"),
    "incd": ("add", "#2", "dst"),
    "sbc": ("subc", "#0", "dst"),
    "inv": ("xor", "#-1", "dst"),
    "rla": ("add", "dst", "dst"),
    "rlc": ("addc", "dst", "dst"),
    "tst": ("cmp", "#0", "dst"),
    "clr": ("mov", "#0", "dst"),
    "pop": ("mov", "@sp+", "dst"),
    "br": ("mov", "dst", "pc"),
}
# The emulated instructions without an operand.
EMULATED_BARE = {
    "ret": ("mov", "@sp+", "pc"),
    "nop": ("mov", "#0", "r3"),
    "clrc": ("bic", "#1", "sr"),
    "clrz": ("bic", "#2", "sr"),
    "clrn": ("bic", "#4", "sr"),
    "setc": ("bis", "#1", "sr"),
    "setz": ("bis", "#2", "sr"),
    "setn": ("bis", "#4", "sr"),
    "dint": ("bic", "#8", "sr"),
    "eint": ("bis", "#8", "sr"),
}
# Emulated instructions that exist as word forms only.
_WORD_ONLY = {"br", "ret", "nop", "clrc", "clrz", "clrn", "setc", "setz", "setn", "dint", "eint"}


def split_operands(text):
    """Operands are separated by commas outside parentheses."""
    parts, depth, current = [], 0, ""
    for ch in text:
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += ch
    if current.strip():
        parts.append(current)
    return [part.strip() for part in parts]


@dataclass
class Jump:
    op: str               # the jump with aliases resolved: jmp, jne, jeq, jnc, jc, jn, jge, jl
    target: str
    line: int
    text: str


def parse_instruction(line, mnemonic, operand_text):
    """An Instruction or a Jump from a mnemonic and its operands."""
    base, _, suffix = mnemonic.lower().partition(".")
    if suffix not in ("", "b", "w"):
        raise TranslateError(line, f"unknown instruction: {mnemonic}")
    byte = suffix == "b"
    operands = split_operands(operand_text)
    text = f"{mnemonic} {operand_text}".strip()

    if base in JUMPS:
        if suffix or len(operands) != 1:
            raise TranslateError(line, f"a jump takes one label: {text}")
        target = operands[0]
        if target in HERE:
            raise TranslateError(line, f"a jump to {target} {COUNTS}: {target} is an address in the MSP430 code")
        if not re.match(r"^[A-Za-z_.][\w.$]*$", target):
            raise TranslateError(line, f"a jump's target must be a label, not {target}: a number or an offset "
                                 f"{COUNTS}")
        return Jump(JUMP_ALIASES.get(base, base), target, line, text)

    if base in EMULATED_BARE:
        if operands:
            raise TranslateError(line, f"{base} takes no operand")
        core, src, dst = EMULATED_BARE[base]
        operands = [src, dst]
    elif base in EMULATED:
        if len(operands) != 1:
            raise TranslateError(line, f"{base} takes one operand")
        core, src, dst = EMULATED[base]
        operands = [operands[0] if src == "dst" else src, operands[0] if dst == "dst" else dst]
    elif base in CORE:
        core = base
    else:
        raise TranslateError(line, f"unknown instruction: {mnemonic}")
    if byte and (base in _WORD_ONLY or not CORE[core].has_byte):
        raise TranslateError(line, f"{base} has no byte form")

    want = CORE[core].operands
    if len(operands) != want:
        raise TranslateError(line, f"{core} takes {want} operand(s): {text}")
    parsed = [parse_operand(line, op) for op in operands]
    if want == 2:
        src, dst = parsed
        if dst.mode in ("indirect", "autoinc", "immediate"):
            raise TranslateError(line, f"not a destination: {dst.text}")
    elif want == 1:
        src, dst = (parsed[0], None) if core in ("push", "call") else (None, parsed[0])
        if dst is not None and dst.mode == "immediate":
            raise TranslateError(line, f"not a destination: {dst.text}")
    else:
        src = dst = None
    return Instruction(core, byte, src, dst, line, text)
