"""The 8086 side: where each MSP430 register lives, and the rules that turn
one MSP430 instruction into 8086 instructions for GNU as (AT&T syntax).

AX and BP are the translation's own scratch registers: no MSP430 register
lives in them, and nothing is left in them from one MSP430 instruction to
the next but a copy of a register in BP that the translator keeps track of.
"""

import re
from dataclasses import dataclass

from isa import (C, Z, N, V, FLAGS, PC, SP, SR, CG, SR_BIT, TranslateError,
                 constant_of, number_value)
import flags as F

# Where each MSP430 register lives. r12 is the first argument and the
# result, so it gets BX: the only 8086 register that is a base for
# addresses and has byte halves. Registers not listed live in memory.
HOME = {12: "bx", 13: "cx", 14: "dx", 10: "si", 9: "di"}
SP_HOME = "sp"
MEMORY_HOME = "__msp_r{}"
MEMORY_REGISTER_NAME = MEMORY_HOME
TEMP = "__msp_tmp"             # a word of memory for the rare operand that fits nowhere else
BYTE_HALF = {"ax": "al", "bx": "bl", "cx": "cl", "dx": "dl"}
HIGH_HALF = {"ax": "ah", "bx": "bh", "cx": "ch", "dx": "dh"}
BASES = ("bx", "si", "di")     # registers that can address memory without BP


def home_of(reg):
    """("reg", name) or ("mem", symbol) for r1 and r4 to r15."""
    if reg == SP:
        return "reg", SP_HOME
    if reg in HOME:
        return "reg", HOME[reg]
    return "mem", MEMORY_HOME.format(reg)


def signed16(value):
    value &= 0xFFFF
    return value - 0x10000 if value & 0x8000 else value


@dataclass(frozen=True)
class Loc:
    """An 8086 operand, by its parts:
    reg  a register (reg: its name)
    mem  a word of memory: expr, the address or the displacement from base (an
         8086 register, or None for an address alone); home, the MSP430
         register that lives in it, if one does
    imm  an immediate (expr: its value)"""
    kind: str
    reg: str | None = None
    expr: str | None = None
    base: str | None = None
    home: int | None = None

    @property
    def value(self):
        """An immediate's number, or None (a symbol's address)."""
        return number_value(self.expr) if self.kind == "imm" else None

    @property
    def whole_register(self):
        """A register, or a register that lives in memory: a whole word can be read."""
        return self.kind == "reg" or self.home is not None

    def address(self, plus=""):
        """The memory operand as GNU as takes it, plus bytes on (plus: "+1")."""
        if self.base is None:
            return self.expr + plus
        zero = number_value(self.expr) == 0
        if zero and not plus:
            return f"(%{self.base})"
        return f"{'0' if zero else self.expr}{plus}(%{self.base})"

    def word(self):
        if self.kind == "reg":
            return "%" + self.reg
        if self.kind == "imm":
            value = number_value(self.expr)
            return f"${signed16(value)}" if value is not None else "$" + self.expr
        return self.address()

    def byte(self):
        """The operand's low byte as an operand, or None for a register without byte halves."""
        if self.kind == "reg":
            half = BYTE_HALF.get(self.reg)
            return "%" + half if half else None
        if self.kind == "imm":
            value = number_value(self.expr)
            if value is None:
                return None
            value &= 0xFF
            return f"${value - 0x100 if value & 0x80 else value}"
        return self.address()

    def high(self):
        """The high byte: a register's upper half, or the byte after a memory word."""
        if self.kind == "reg":
            half = HIGH_HALF.get(self.reg)
            return "%" + half if half else None
        if self.kind == "imm":
            value = number_value(self.expr)
            if value is None:
                return None
            value = (value >> 8) & 0xFF
            return f"${value - 0x100 if value & 0x80 else value}"
        return self.address("+1")

    def sized(self, byte):
        return self.byte() if byte else self.word()


def register(name):
    return Loc("reg", reg=name)


def immediate(expr):
    return Loc("imm", expr=expr)


def home_loc(reg):
    """Where MSP430 register reg lives, as an operand."""
    kind, where = home_of(reg)
    return register(where) if kind == "reg" else Loc("mem", expr=where, home=reg)


AX = register("ax")
TEMP_LOC = Loc("mem", expr=TEMP)


def suffix(byte):
    return "b" if byte else "w"


class Code:
    """The 8086 lines of one MSP430 instruction, with the status-bit holdings
    as they stand after each line, and the set of MSP430 bits that must come
    through unspoiled (keep)."""

    def __init__(self, translator, insn, state, keep, bp):
        self.translator = translator
        self.insn = insn
        self.lines = []
        self.state = dict(state)
        self.keep = set(keep)
        self.bp = bp              # the register BP holds a copy of, or None
        self.past_reading = set(keep)   # what must be kept once the operation has read its bits
        self.sources = []         # the sources made ready, whose step of @Rn+ may still be due
        self.high_dead = frozenset()   # the registers whose high byte nothing reads after this instruction
        self.high_zero = frozenset()   # the registers whose high byte is 0 before it
        self.high_cleared = False      # the destination's high byte is 0 after it
        self.sr_bits = None       # the bits of the SR this instruction reads that count, where known

    def fail(self, message):
        raise TranslateError(self.insn.line, message)

    def emit(self, text, effect="none"):
        spoiled = F.SPOILS[effect]
        for flag in FLAGS:
            if self.state[flag] in spoiled:
                if flag in self.keep:
                    raise AssertionError(f"line {self.insn.line}: {text} spoils {flag}, which must be kept")
                self.state[flag] = None
        self.lines.append("\t" + text)

    def finish_steps(self):
        """The step of each @Rn+ source that its rule has not done yet: after the result is stored."""
        for src in self.sources:
            finish_increment(self, src)
        self.sources = []

    def operating(self):
        """The operation itself comes next: the bits it reads may go now."""
        self.keep = set(self.past_reading)

    def local_label(self):
        return self.translator.new_label()

    def place(self, label):
        self.lines.append(f"{label}:")

    def preserving(self):
        """Whether some bit that must be kept is held in FLAGS now."""
        return any(self.state[flag] in F.IN_FLAGS for flag in self.keep)

    def spoiling(self, text, effect="all"):
        """An instruction that changes FLAGS, kept from spoiling what must be kept."""
        if self.preserving():
            self.emit("pushf")
            self.lines.append("\t" + text)
            self.emit("popf")
        else:
            self.emit(text, effect)

    # --- BP as a base

    def base_of(self, reg):
        """An 8086 register that holds MSP430 register reg, to address through."""
        kind, where = home_of(reg)
        if kind == "reg" and where in BASES:
            return where
        if self.bp != reg:
            self.emit(f"mov {home_loc(reg).word()}, %bp")
            self.bp = reg
        return "bp"

    def bp_spoiled(self):
        self.bp = None

    def register_written(self, reg):
        if self.bp == reg:
            self.bp = None

    # --- the status bits

    def need(self, flag):
        holding = self.state[flag]
        if holding is None:
            self.fail(f"reads the status bit {flag}, which is not known here")
        return holding

    def carry_in(self, inverted=False):
        """Makes CF the MSP430's C (or its inverse, for sbb)."""
        holding = self.need(C)
        want_cf = "NCF" if inverted else "CF"
        if holding == want_cf:
            return
        if holding in ("CF", "NCF"):
            self.lines.append("\tcmc")
            self.state[C] = want_cf
        elif holding == "NZF":
            # CF is 0 under NZF; it is set when C is 1 (or 0, inverted)
            skip = self.local_label()
            self.lines.append(f"\t{'jnz' if inverted else 'jz'} {skip}")
            self.lines.append("\tstc")
            self.place(skip)
            self.state[C] = want_cf
        else:
            self.lines.append("\tstc" if (holding == 1) != inverted else "\tclc")

    def read_sr(self, into=None, invert=False):
        """The status register as the MSP430 reads it (invert: its complement), into AX, or into
        the register `into` where only one bit of it counts (sr_bits); returns where it is."""
        flag = F.sr_flag(self.sr_bits)
        if flag is None:
            return into or AX      # no bit of it counts: no code
        if flag is not False:
            return self.sr_bit(flag, into or AX, invert)
        self.whole_sr()
        if invert:
            self.emit("not %ax")
        return AX

    def sr_bit(self, flag, target, invert):
        """target's bit of flag in SR made from the flag (inverted), its other bits left as they come."""
        holding = self.need(flag)
        bit = SR_BIT[flag]
        part = target.byte() if bit < 0x100 else target.high()
        if part is None:
            part = target.word()    # SI, DI: no byte halves
        if holding in (0, 1):
            self.emit(f"mov ${bit if (holding == 1) != invert else 0}, {target.word()}")
            return target
        if holding in ("CF", "NCF"):
            self.carry_in(inverted=invert)       # CF = the bit to make
            self.operating()
            text = f"sbb {target.word()}, {target.word()}"
            if self.preserving():
                self.emit("pushf")
                self.lines.append("\t" + text)
                self.emit("popf")
            else:
                self.emit(text, "all")
            return target
        # Z, N, V, or C as not Z: all ones, and then 0 where the jump is not taken
        one = {"ZF": "jz", "NZF": "jnz", "SF": "js", "OF": "jo"}[holding]
        if invert:
            one = "jn" + one[1:] if not one.startswith("jn") else "j" + one[2:]
        skip = self.local_label()
        self.emit(f"mov $-1, {part}")
        self.lines.append(f"\t{one} {skip}")
        self.operating()
        # inc spoils the holdings of the bits read later but C's
        if any(self.state[f] in F.SPOILS["nocf"] for f in self.keep) or part == target.high():
            self.emit(f"mov $0, {part}")
        else:
            self.emit(f"inc {target.word()}", "nocf")
        self.place(skip)
        return target

    def whole_sr(self):
        """The whole status word into AX, as the MSP430 reads it."""
        for flag in FLAGS:
            self.need(flag)
        if self.state[C] in ("NCF", "NZF"):
            self.carry_in()
        elif self.state[C] in (0, 1):
            self.lines.append("\tstc" if self.state[C] == 1 else "\tclc")
        self.translator.use_helper("__msp_sr_get")
        self.lines.append("\tcall __msp_sr_get")
        self.bp_spoiled()          # the routine works in BP
        set_bits = sum(SR_BIT[f] for f in (Z, N, V) if self.state[f] == 1)
        clear_bits = sum(SR_BIT[f] for f in (Z, N, V) if self.state[f] == 0)
        if set_bits:
            self.spoiling(f"or ${set_bits}, %ax")
        if clear_bits:
            self.spoiling(f"and ${signed16(~clear_bits)}, %ax")
        return AX


# --- operands

@dataclass
class Step:
    """The step of @Rn+, done once the operand is read."""
    reg: int
    amount: int


@dataclass
class Source:
    """A source operand made ready: loc, and what is left to do after it is read."""
    loc: Loc
    increment: Step | None = None


def check_pc(code, operand):
    if operand.reg == PC:
        code.fail(f"{operand.text} depends on where the MSP430 code lies")


def memory_operand(code, operand):
    """The address of a memory operand as an 8086 operand."""
    if operand.mode in ("symbolic", "absolute"):
        return Loc("mem", expr=operand.expr)
    check_pc(code, operand)
    if operand.reg == CG:
        code.fail(f"{operand.text}: R3 as a base is the constant generator, not an address")
    if operand.reg == SR:
        if operand.mode == "indexed":
            return Loc("mem", expr=operand.expr)     # x(SR) is the absolute mode &x
        code.fail(f"{operand.text} is not an address")
    return Loc("mem", expr=operand.expr if operand.mode == "indexed" else "0", base=code.base_of(operand.reg))


def source(code, operand, byte):
    constant = constant_of(operand)
    if constant is not None:
        return Source(immediate(constant))
    if operand.mode == "reg":
        check_pc(code, operand)
        if operand.reg == SR:
            code.read_sr()
            return Source(AX)
        return Source(home_loc(operand.reg))
    if operand.mode == "autoinc" and operand.reg == SP:
        # @SP+ moves by 2 whatever the size; pop reads and moves at once
        code.emit("pop %ax")
        code.bp_spoiled()
        return Source(AX)
    loc = memory_operand(code, operand)
    src = Source(loc, Step(operand.reg, 1 if byte else 2) if operand.mode == "autoinc" else None)
    code.sources.append(src)
    return src


def load(code, src, byte):
    """Brings a source into AX (AL), doing its increment; returns AX."""
    if src.loc != AX:
        if byte:
            b = src.loc.byte()
            if b is None:
                code.emit(f"mov {src.loc.word()}, %ax")
            else:
                code.emit(f"mov {b}, %al")
        else:
            code.emit(f"mov {src.loc.word()}, %ax")
    finish_increment(code, src)
    src.loc = AX
    return AX


def finish_increment(code, src):
    if src.increment is None:
        return
    step, src.increment = src.increment, None
    add_to_register(code, step.reg, step.amount)


def add_to_register(code, reg, amount):
    """reg += amount, changing FLAGS only where nothing must be kept."""
    loc = home_loc(reg)
    code.register_written(reg)
    if not code.preserving() and (loc.kind == "reg" or amount == 1):
        for _ in range(amount):
            code.emit(f"inc{'' if loc.kind == 'reg' else 'w'} {loc.word()}", "nocf")
        return
    if loc.kind == "reg" and loc.reg in BASES:
        code.emit(f"lea {amount}(%{loc.reg}), %{loc.reg}")
        return
    code.emit(f"mov {loc.word()}, %bp")
    code.emit(f"lea {amount}(%bp), %bp")
    code.emit(f"mov %bp, {loc.word()}")
    code.bp = reg


def destination(code, operand):
    """A destination operand as a Loc; the special registers are the rules' business."""
    if operand.mode == "reg":
        return home_loc(operand.reg)
    return memory_operand(code, operand)


def uses_register(operand, reg):
    return operand is not None and operand.reg == reg and operand.mode in ("reg", "indexed", "indirect", "autoinc")


def uses_bp(operand):
    """Whether addressing this destination needs BP."""
    if operand.mode not in ("indexed", "indirect"):
        return False
    if operand.reg in (PC, SR, CG):
        return False
    kind, where = home_of(operand.reg)
    return not (kind == "reg" and where in BASES)


# --- AX's copy of a register in memory, from one instruction to the next

# the 8086 instructions that read their first operand and write at most their second
READ_FIRST = {"mov", "add", "adc", "sub", "sbb", "cmp", "and", "or", "xor", "test"}
# and those that only read both
READ_BOTH = {"cmp", "test"}
# the instructions that change AX without naming it
IMPLICIT_AX = {"cbw", "cwd", "daa", "das", "aaa", "aas", "aam", "aad", "lahf", "xlat", "in", "mul", "imul", "div",
               "idiv", "lodsb", "lodsw", "call"}
AX_NAMES = {"%ax", "%al", "%ah"}
BYTE_REGISTERS = {"%al", "%bl", "%cl", "%dl", "%ah", "%bh", "%ch", "%dh"}
MEMORY_REGISTER = re.compile(r"__msp_r(\d+)(?!\d)")


def instruction_parts(line):
    """(mnemonic without its size, size suffix, operands) of an 8086 line, or None for a label."""
    text = line.strip()
    if text.endswith(":"):
        return None
    mnemonic, _, rest = text.partition(" ")
    operands = [part.strip() for part in rest.split(", ")] if rest else []
    for base in (mnemonic, mnemonic[:-1]):
        if base in READ_FIRST or base in ("push",):
            return base, mnemonic[len(base):], operands
    return mnemonic, "", operands


def ax_copy_after(line, held):
    """The register in memory whose value AX holds after the line, given the one before it (or None)."""
    parts = instruction_parts(line)
    if parts is None:
        return None
    base, size, operands = parts
    if base == "mov" and size in ("", "w") and len(operands) == 2 and "%ax" in operands:
        other = operands[1] if operands[0] == "%ax" else operands[0]
        match = MEMORY_REGISTER.fullmatch(other)
        if match:
            return int(match.group(1))
    if base in IMPLICIT_AX or base in ("jmp", "ret"):
        return None
    if held is not None and any(int(m) == held for m in MEMORY_REGISTER.findall(line)):
        return None
    if not AX_NAMES & set(operands):
        return held
    reads_only = base == "push" or len(operands) == 2 and base in READ_FIRST and operands[0] in AX_NAMES \
        and (operands[1] not in AX_NAMES or base in READ_BOTH)
    return held if reads_only else None


def reuse_ax(lines, held):
    """The lines with a register in memory read from AX where AX holds it (held), a load of it
    into AX left out; and the register AX holds after them."""
    out = []
    for line in lines:
        parts = instruction_parts(line)
        if parts is not None and held is not None:
            base, size, operands = parts
            name = MEMORY_REGISTER_NAME.format(held)
            if base == "mov" and size in ("", "w") and operands == [name, "%ax"]:
                continue
            if base in READ_FIRST and len(operands) == 2 and operands[0] == name and operands[1].startswith("%") \
                    and operands[1] not in AX_NAMES:
                byte = size == "b" or operands[1] in BYTE_REGISTERS
                line = f"\t{base}{size} {'%al' if byte else '%ax'}, {operands[1]}"
            elif base == "push" and operands == [name]:
                line = "\tpush %ax"
        out.append(line)
        held = ax_copy_after(line, held)
    return out, held
