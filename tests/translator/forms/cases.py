"""The forms test's cases, made from tables: every instruction form the
translator takes, in byte and word size, with its operands in each kind of
8086 home (BX, CX, DX, SI, DI, a word of memory, SP) and each addressing
mode, on edge values, and the status bits from each kind of producer into
each kind of consumer.

A case is MSP430 code (its body) with the registers, the status register,
the stack pointer and the data area it starts from, and the status bits to
read after it. The oracle (oracle.py) runs the body under mspdebug; the DOS
side runs the same body, translated, inside a frame that loads the
registers, sets SR, reads the bits back with jumps and stores it all.
"""

import os
import random
import re
import sys
from dataclasses import dataclass, field

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "translator"))
import x86  # noqa: E402

# the data area, 256 bytes at the same address on both sides: above a DOS
# program of cases and below its stack
DATA = 0xE000
DATA_END = DATA + 0x100
SRC = (DATA, DATA + 0x40)           # where source operands lie
DST = (DATA + 0x40, DATA + 0x80)    # where destination operands lie
STACK = DATA + 0x80                 # the stack part: SP starts at SP0; what lies below SP is not compared
SP0 = DATA + 0xC0
STACK_DATA = (SP0, SP0 + 0x20)

C, Z, N, V, GIE = 0x0001, 0x0002, 0x0004, 0x0100, 0x0008

# The 8086 homes of the MSP430 registers (translator/README.md), so that
# every form meets every kind of home: BX, CX and DX have byte halves, BX,
# SI and DI are bases, CX, DX and the words in memory are addressed
# through a copy in BP.
# the MSP430 registers by their 8086 home, as the translator has them
HOMES = {name: tuple(reg for reg, home in x86.HOME.items() if home == name) for name in ("bx", "cx", "dx", "si", "di")}
HOMES["mem"] = tuple(reg for reg in range(4, 16) if reg not in x86.HOME)
HOME_NAMES = tuple(HOMES)

TWO = ("mov", "add", "addc", "sub", "subc", "cmp", "dadd", "bit", "bic", "bis", "xor", "and")
WORD_EDGES = (0x0000, 0x0001, 0x7FFF, 0x8000, 0xFFFF, 0x00FF, 0x0080, 0x8001)
BYTE_EDGES = (0x00, 0x01, 0x7F, 0x80, 0xFF)
BCD_WORDS = (0x0000, 0x0001, 0x0009, 0x0099, 0x0999, 0x9999, 0x5000, 0x4999, 0x1234, 0x8765)
BCD_BYTES = (0x00, 0x01, 0x09, 0x49, 0x50, 0x99)
# offsets for x(Rn): small, negative, and large enough to wrap around 64 KB
OFFSETS = (0, 2, 6, -4, 0x20, -0x100, 0x4000, -0x7FF0)


@dataclass
class Case:
    table: str
    form: str                      # the form as the count names it, e.g. "add.b @Rn+, x(Rn)"
    body: list                     # MSP430 lines; ".L_" starts a label local to the case
    regs: dict = field(default_factory=dict)      # r4..r15: a number, or a label of the body
    sr: int = 0                    # SR before the body
    sr_path: str = "const"         # "const": mov #SR, r2; "reg": mov rK, r2, SR loaded at run time
    sr_reg: int = None             # rK of the "reg" path
    sp: int = None                 # SP during the body (a stack case), or None: SP is the program's
    patches: list = field(default_factory=list)   # (address, size 1 or 2, number or label)
    reads: str = ""                # the status bits read after the body, of "CZNV"
    ignore_regs: list = field(default_factory=list)   # registers left holding code addresses
    ignore_mem: list = field(default_factory=list)    # bytes left holding code addresses
    oracle_body: list = None       # what mspdebug runs instead, where it and the guide disagree
    why: str = ""                  # why the oracle runs another body
    id: int = 0

    def to_json(self):
        return {k: v for k, v in self.__dict__.items() if v not in (None, [], {}, "")}


# --- naming the forms

SPECIAL = {"r0": "PC", "pc": "PC", "r1": "SP", "sp": "SP", "r2": "SR", "sr": "SR", "r3": "r3", "cg": "r3"}


def mode_name(text):
    """An operand as the form count names its mode."""
    t = text.strip().lower()
    if t.startswith("#"):
        try:
            value = int(t[1:], 0)
        except ValueError:
            return "#sym"
        return f"#{value}" if value in (0, 1, 2, 4, 8, -1) else "#imm"
    if t.startswith("&"):
        return "&abs"
    if t.startswith("@"):
        inc = "+" if t.endswith("+") else ""
        reg = t[1:].rstrip("+")
        if reg in ("r2", "sr", "r3", "cg"):
            return "@" + {"sr": "r2", "cg": "r3"}.get(reg, reg) + inc
        return "@" + SPECIAL.get(reg, "Rn") + inc
    match = re.fullmatch(r"(.*)\((\w+)\)", t)
    if match:
        return f"x({SPECIAL.get(match.group(2), 'Rn')})"
    if t in SPECIAL:
        return SPECIAL[t]
    if re.fullmatch(r"r\d+", t):
        return "Rn"
    return "sym"


def split_operands(text):
    parts, depth, current = [], 0, ""
    for ch in text:
        depth += (ch == "(") - (ch == ")")
        if ch == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += ch
    if current.strip():
        parts.append(current.strip())
    return parts


def form_of(line):
    mnemonic, _, rest = line.strip().replace("\t", " ").partition(" ")
    return f"{mnemonic.lower()} {', '.join(mode_name(op) for op in split_operands(rest))}".strip()


def registers_in(lines):
    """The registers that lines name."""
    found = set()
    for line in lines:
        for name in re.findall(r"\b(r\d+|sp|sr|pc|cg)\b", line.split(";")[0].lower()):
            found.add({"pc": 0, "sp": 1, "sr": 2, "cg": 3}[name] if name[0] != "r" else int(name[1:]))
    return found


# --- values

def hexw(value):
    return f"0x{value & 0xFFFF:04x}"


def signed(value, byte=False):
    value &= 0xFF if byte else 0xFFFF
    top = 0x80 if byte else 0x8000
    return value - 2 * top if value & top else value


def random_value(rng, byte, bcd=False):
    if bcd:
        return rng.choice(BCD_BYTES) | rng.randrange(256) << 8 if byte else rng.choice(BCD_WORDS)
    if rng.random() < 0.5:
        return rng.choice(BYTE_EDGES) | rng.randrange(256) << 8 if byte else rng.choice(WORD_EDGES)
    return rng.randrange(0x10000)


def imm_text(rng, value, byte):
    """An immediate as a compiler or a person writes it: decimal, hex or negative."""
    value &= 0xFF if byte else 0xFFFF
    style = rng.randrange(3)
    if style == 0:
        return str(value)
    if style == 1:
        return f"0x{value:02x}" if byte else hexw(value)
    return str(signed(value, byte))


def address_text(rng, addr):
    """An address for the symbolic and absolute modes: a symbol and offset, or the number."""
    return f"fx_data+{addr - DATA}" if rng.random() < 0.6 else hexw(addr)


def random_sr(rng, stack):
    """C, Z, N and V at random; GIE too, but never while SP points into the data
    area, where an interrupt would push onto what is compared."""
    sr = sum(bit for bit in (C, Z, N, V) if rng.random() < 0.5)
    if not stack and rng.random() < 0.5:
        sr |= GIE
    return sr


# --- operands

class Plan:
    """The registers and memory a case starts from, built up operand by operand."""

    def __init__(self, rng):
        self.rng = rng
        self.regs = {}
        self.patches = []
        self.taken = set()
        self.sp = None

    def stack(self):
        if self.sp is None:
            self.sp = SP0

    def register(self, home, avoid=()):
        """A register of that home that no operand uses yet (SP for "sp")."""
        if home == "sp":
            self.stack()
            return 1
        if isinstance(home, int):
            return home
        choices = [r for r in HOMES[home] if r not in self.regs and r not in avoid]
        if not choices:
            raise ValueError(f"no free register in {home}")
        return self.rng.choice(choices)

    def set(self, reg, value):
        if reg == 1:
            self.sp = value
        else:
            self.regs[reg] = value & 0xFFFF if isinstance(value, int) else value

    def value(self, reg):
        return self.sp if reg == 1 else self.regs[reg]

    def address(self, area, size):
        """A free address in area for an operand of size bytes (even for words)."""
        low, high = area
        for _ in range(500):
            addr = self.rng.randrange(low, high - 1)
            if size == 2:
                addr &= ~1
            if not {addr, addr + size - 1} & self.taken:
                return addr
        raise ValueError("no free address")

    def put(self, addr, size, value):
        if isinstance(value, int):
            value &= 0xFF if size == 1 else 0xFFFF
        self.patches.append((addr, size, value))
        self.taken |= {addr, addr + size - 1}


def operand(plan, mode, home, byte, value, area, same=None, moved=0, avoid=()):
    """An operand's text for mode ("reg", "idx", "sym", "abs", "ind", "inc", "imm"),
    with the register and memory it reads set up: value in the register, or in
    memory in area (the stack's data for a base of SP). same: the register of
    the other operand, to use again, moved on by its increment. Returns
    (text, register or None, the register's increment)."""
    rng = plan.rng
    size = 1 if byte else 2
    if mode == "imm":
        return f"#{imm_text(rng, value, byte)}", None, 0
    if mode in ("sym", "abs"):
        addr = plan.address(area, size)
        plan.put(addr, size, value)
        return ("&" if mode == "abs" else "") + address_text(rng, addr), None, 0
    reg = same if same is not None else plan.register(home, avoid)
    if mode == "reg":
        if same is None:
            plan.set(reg, value)
        return f"r{reg}", reg, 0
    addr = plan.address(STACK_DATA if reg == 1 else area, size)
    if mode in ("ind", "inc"):
        if reg == 1:
            addr = plan.sp
        elif same is not None:
            raise ValueError("@Rn takes no second register")
        plan.set(reg, addr)
    plan.put(addr, size, value)
    if mode == "idx":
        if same is not None or reg == 1:
            offset = signed(addr - plan.value(reg) - moved)
        else:
            offset = rng.choice(OFFSETS)
            plan.set(reg, addr - offset)
        return f"{offset}(r{reg})", reg, 0
    if mode == "ind":
        return f"@r{reg}", reg, 0
    # @SP+ moves by 2 in byte operations too: the guide keeps SP even
    return f"@r{reg}+", reg, 2 if reg == 1 or not byte else 1


def reads_after(op):
    """The status bits to read after a two-operand instruction: those it sets or keeps,
    but V after DADD, which the guide leaves undefined, and V after XOR, which the
    translator gives only where no operand needs AX (the cases that can say so ask
    again, with xor_v)."""
    return {"dadd": "CZN", "xor": "CZN"}.get(op, "CZNV")


def xor_v(src_mode, src_home, dst_mode, dst_home, byte, symbolic=False):
    """Where V after XOR is known to the translator (README: refused where an
    operand needs AX): a source that is a constant (in a byte, a number: the low
    byte of a symbol goes through AX) or in an 8086 register with a byte half,
    or a word in SI or DI, into a destination that is not a byte of SI or DI."""
    if src_mode == "imm":
        return not (byte and (symbolic or dst_mode == "reg" and dst_home in ("si", "di")))
    if src_mode != "reg" or src_home == "mem" or byte and src_home in ("si", "di"):
        return False
    return not (byte and dst_mode == "reg" and dst_home in ("si", "di"))


def new_case(rng, table, lines, plan, reads, stack=None, sr=None, path=None):
    stack = plan.sp is not None if stack is None else stack
    case = Case(table, form_of(lines[0]), list(lines), dict(plan.regs), sp=plan.sp,
                patches=list(plan.patches), reads=reads)
    case.sr = random_sr(rng, stack) if sr is None else sr
    case.sr_path = path or rng.choice(("const", "reg"))
    return case


def byte_pop_oracle(mnemonic, dtext):
    """The body mspdebug runs for a byte operation on @SP+: it moves SP by 1 where
    the guide moves it by 2. The same operation on @SP, its destination's offset
    from SP made 2 larger, then a word pop into R3, which only moves SP."""
    dst = dtext
    match = re.fullmatch(r"(-?\d+)\(r1\)", dtext)
    if match:
        dst = f"{int(match.group(1)) + 2}(r1)"
    return [f"{mnemonic}\t@r1, {dst}", "mov\t@r1+, r3"]


# --- the tables

SRC_MODES = ("reg", "idx", "sym", "abs", "ind", "inc", "imm")
DST_MODES = ("reg", "idx", "sym", "abs")


def homes_for(mode):
    if mode in ("sym", "abs", "imm"):
        return (None,)
    if mode == "reg":
        return HOME_NAMES
    return HOME_NAMES + ("sp",)


def two_operand(rng, op, byte, smode, shome, dmode, dhome, values=None, carry=None, table="format I",
                reads=None, path=None):
    """One case of op: source in smode at shome, destination in dmode at dhome
    ("same": the source's register again)."""
    plan = Plan(rng)
    bcd = op == "dadd"
    vs, vd = values if values else (random_value(rng, byte, bcd), random_value(rng, byte, bcd))
    try:
        stext, sreg, step = operand(plan, smode, shome, byte, vs, SRC)
        if dhome == "same":
            if sreg is None or sreg == 1 and dmode == "reg":
                return None
            dtext, _, _ = operand(plan, dmode, None, byte, vd, DST, same=sreg, moved=step)
        else:
            avoid = {sreg} if sreg else ()
            if dhome == "sp" and dmode == "reg":
                return None
            dtext, _, _ = operand(plan, dmode, dhome, byte, vd, DST, avoid=avoid)
    except ValueError:
        return None
    line = f"{op}{'.b' if byte else ''}\t{stext}, {dtext}"
    if reads is None:
        reads = reads_after(op)
        if op == "xor" and xor_v(smode, shome, dmode, shome if dhome == "same" else dhome, byte):
            reads = "CZNV"
    case = new_case(rng, table, [line], plan, reads, path=path)
    if carry is not None:
        case.sr = case.sr & ~C | (C if carry else 0)
    if smode == "inc" and shome == "sp" and byte:
        case.oracle_body = byte_pop_oracle(f"{op}.b", dtext)
        case.why = "@SP+ in a byte operation: the guide moves SP by 2, mspdebug by 1"
    return case


def format1(rng):
    """Every two-operand instruction, byte and word, in every source and
    destination mode (SP as a base counted as a mode of its own), each pair of
    homes met by some instruction, with the same register on both sides where
    both have one."""
    cases = []
    for byte in (False, True):
        for smode in SRC_MODES:
            for dmode in DST_MODES:
                pairs = [(sh, dh) for sh in homes_for(smode) for dh in homes_for(dmode)
                         if not (dmode == "reg" and dh == "sp")]
                if smode not in ("sym", "abs", "imm") and dmode in ("reg", "idx"):
                    pairs += [(sh, "same") for sh in homes_for(smode) if not (sh == "sp" and dmode == "reg")]
                # the pairs with SP and those without, each group meeting every instruction
                for group in ([p for p in pairs if "sp" not in p], [p for p in pairs if "sp" in p]):
                    if not group:
                        continue
                    start = rng.randrange(len(TWO))
                    for k in range(max(len(group), len(TWO))):
                        op = TWO[(start + k) % len(TWO)]
                        sh, dh = group[k % len(group)]
                        case = two_operand(rng, op, byte, smode, sh, dmode, dh)
                        if case:
                            cases.append(case)
    return cases


# the constant generator and the immediates that are not its values
CONSTANT_SOURCES = ("#0", "#1", "#2", "#4", "#8", "#-1", "r3", "@r3", "@r3+", "@r2", "@r2+")
OTHER_IMMEDIATES = ("#0x7fff", "#0x8000", "#65535", "#0xffff", "#-2", "#128", "#255", "#3", "#16", "#-32768")
NOT_BCD = ("#-1", "@r3+", "#0x7fff", "#0x8000", "#65535", "#0xffff", "#-2", "#255", "#fx_data+6", "#-32768")


def constants(rng):
    """The constant generator, as #N and written out, a symbol's address and other
    immediates, into each instruction, byte and word, in each destination mode."""
    cases = []
    registers = [("reg", h) for h in HOME_NAMES]
    bases = [("idx", h) for h in HOME_NAMES]
    k = 0
    for byte in (False, True):
        for op in TWO:
            others = [OTHER_IMMEDIATES[(k + i) % len(OTHER_IMMEDIATES)] for i in range(2)]
            for src in CONSTANT_SOURCES + ("#fx_data+6",) + tuple(others):
                if op == "dadd" and src in NOT_BCD:
                    continue
                for dmode, dhome in (registers[k % len(registers)], bases[k % len(bases)], ("idx", "sp"),
                                     ("sym", None), ("abs", None)):
                    plan = Plan(rng)
                    dtext, _, _ = operand(plan, dmode, dhome, byte, random_value(rng, byte, op == "dadd"), DST)
                    line = f"{op}{'.b' if byte else ''}\t{src}, {dtext}"
                    reads = reads_after(op)
                    if op == "xor" and xor_v("imm", None, dmode, dhome, byte, symbolic=src == "#fx_data+6"):
                        reads = "CZNV"
                    cases.append(new_case(rng, "constants", [line], plan, reads))
                k += 1
    return cases


def sr_source(rng):
    """SR as a source: the status word as the MSP430 reads it, GIE included."""
    cases = []
    dsts = [("reg", h) for h in HOME_NAMES] + [("idx", "bx"), ("abs", None), ("idx", "mem")]
    k = 0
    for byte in (False, True):
        for op in TWO:
            if op == "dadd":
                continue            # SR is no BCD number
            for _ in range(2):
                dmode, dhome = dsts[k % len(dsts)]
                k += 1
                plan = Plan(rng)
                dtext, _, _ = operand(plan, dmode, dhome, byte, random_value(rng, byte), DST)
                spelled = rng.choice(("r2", "sr"))
                line = f"{op}{'.b' if byte else ''}\t{spelled}, {dtext}"
                reads = reads_after(op)
                cases.append(new_case(rng, "SR as source", [line], plan, reads))
    return cases


OSCOFF, SCG0, SCG1 = 0x20, 0x40, 0x80


def sr_values(rng, count):
    """Values to write into SR: status bits and GIE; the low-power bits are added at run time only."""
    values = [0, C, Z, N, V, C | Z | N | V, GIE, GIE | C | V]
    while len(values) < count:
        values.append(random_sr(rng, False))
    return values[:count]


def sr_destination(rng):
    """MOV, BIS and BIC into SR, of constants and of values at run time, byte and word;
    then SR read back whole, for GIE."""
    cases = []
    srcs = [("imm", None)] * 3 + [("reg", h) for h in HOME_NAMES] + \
        [("idx", "cx"), ("idx", "si"), ("abs", None), ("sym", None), ("ind", "bx"), ("inc", "di"), ("inc", "mem")]
    for byte in (False, True):
        for op in ("mov", "bis", "bic"):
            values = sr_values(rng, len(srcs))
            for i, ((smode, shome), value) in enumerate(zip(srcs, values)):
                plan = Plan(rng)
                if smode == "imm":
                    stext = f"#{value}"
                else:
                    if i % 2:
                        # at run time a low-power bit but CPUOFF is kept, and read back with SR
                        value |= (OSCOFF, SCG0, SCG1)[i // 2 % 3]
                    stext, _, _ = operand(plan, smode, shome, byte, value, SRC)
                rm = free_register(rng, plan, stext)
                lines = [f"{op}{'.b' if byte else ''}\t{stext}, r2", f"mov\tr2, r{rm}"]
                cases.append(new_case(rng, "SR as destination", lines, plan, "CZNV"))
    return cases


def free_register(rng, plan, *texts):
    used = set(plan.regs) | registers_in(texts)
    return rng.choice([r for r in range(4, 16) if r not in used])


def bare(rng):
    """The emulated instructions without an operand, from both kinds of SR."""
    cases = []
    for mnemonic in ("clrc", "setc", "clrz", "setz", "clrn", "setn", "dint", "eint", "nop"):
        for path in ("const", "reg", "const", "reg"):
            plan = Plan(rng)
            rm = free_register(rng, plan)
            case = new_case(rng, "bare", [mnemonic, f"mov\tr2, r{rm}"], plan, "CZNV", path=path)
            cases.append(case)
    return cases


def r3_destination(rng):
    """MOV into R3: the value goes nowhere, what reading it does (an increment) stays."""
    cases = []
    srcs = [("reg", "bx"), ("reg", "mem"), ("imm", None), ("ind", "si"), ("inc", "si"), ("inc", "cx"),
            ("inc", "mem"), ("idx", "dx"), ("abs", None), ("sym", None), ("inc", "sp")]
    for byte in (False, True):
        for smode, shome in srcs:
            plan = Plan(rng)
            stext, _, _ = operand(plan, smode, shome, byte, random_value(rng, byte), SRC)
            line = f"mov{'.b' if byte else ''}\t{stext}, {rng.choice(('r3', 'cg'))}"
            case = new_case(rng, "R3 as destination", [line], plan, "CZNV")
            if byte and shome == "sp":
                case.oracle_body = ["mov\t@r1+, r3"]
                case.why = "@SP+ in a byte operation: the guide moves SP by 2, mspdebug by 1"
            cases.append(case)
    plan = Plan(rng)
    cases.append(new_case(rng, "R3 as destination", ["nop"], plan, "CZNV"))
    return cases


def sp_operand(rng):
    """SP as a value and as a destination, with and without the status bits read after."""
    cases = []
    # SP read as a value
    for line in ("mov\tr1, r12", "mov\tsp, r10", "mov\tr1, r5", "mov\tr1, r13", "mov\tr1, 2(r10)",
                 "mov\tr1, &fx_data+0x44", "add\tr1, r13", "sub\tr1, r5", "cmp\tr1, r12", "mov.b\tr1, r12",
                 "xor\tr1, r14", "add.b\tr1, r9", "mov\tr1, 0(r1)", "bic\tr1, r11"):
        plan = Plan(rng)
        plan.stack()
        for reg in registers_in([line]) - {1}:
            plan.set(reg, DST[0] + 2 * rng.randrange(8) if "(r10)" in line else random_value(rng, False))
        op = line.split()[0].split(".")[0]
        cases.append(new_case(rng, "SP as operand", [line], plan, reads_after(op) if op != "xor" else "CZNV"))
    # SP written: the short forms (pop or push of AX) where no bit is read, the real ones where they are
    for line in ("add\t#2, r1", "add\t#4, r1", "sub\t#2, r1", "sub\t#4, r1", "incd\tsp", "decd\tr1",
                 "add\t#6, r1", "add\t#8, r1", "sub\t#8, r1", "sub\t#10, r1", "add\t#10, r1", "add\tr13, r1", "sub\tr5, r1", f"mov\t#{hexw(SP0 - 0x10)}, r1",
                 "mov\tr12, r1", "mov\t2(r10), r1", "mov\t@r10+, r1", "mov\t&fx_data+0x20, r1", "pop\tr1",
                 "inc\tr1", "dec\tr1"):
        for reads in ("", "CZNV"):
            plan = Plan(rng)
            plan.stack()
            if "r13" in line:
                plan.set(13, rng.choice((2, 4, 0x10, -2)))
            if "r5" in line:
                plan.set(5, rng.choice((2, 6, 0x10, -4)))
            if "r12" in line:
                plan.set(12, SP0 - 0x20 + 2 * rng.randrange(8))
            if "r10" in line:
                addr = SRC[0] + 2 * rng.randrange(16)
                plan.set(10, addr - (2 if "2(r10)" in line else 0))
                plan.put(addr, 2, SP0 - 0x20 + 2 * rng.randrange(16))
            if "&fx_data" in line:
                plan.put(DATA + 0x20, 2, SP0 - 0x1C)
            if line == "pop\tr1":
                plan.put(SP0, 2, SP0 - 0xA)
            op = line.split()[0]
            mov = op in ("mov", "pop")
            case = new_case(rng, "SP as destination", [line], plan, "CZNV" if mov or reads else "")
            if op in ("inc", "dec"):
                # the guide (Figure 3-3): bit 0 of SP is always 0; mspdebug keeps what is written
                case.oracle_body = [line, "bic\t#1, r1"]
                case.why = "bit 0 of SP is always 0 (the guide), mspdebug keeps it"
            cases.append(case)
    return cases


def push(rng):
    """PUSH of every source mode, byte and word, SP and SR among them."""
    cases = []
    srcs = [("reg", h) for h in HOME_NAMES] + [("idx", h) for h in HOME_NAMES + ("sp",)] + \
        [("sym", None), ("abs", None)] + [("ind", h) for h in HOME_NAMES + ("sp",)] + \
        [("inc", h) for h in HOME_NAMES + ("sp",)] + [("imm", None)] * 3
    for byte in (False, True):
        for smode, shome in srcs:
            plan = Plan(rng)
            plan.stack()
            stext, sreg, _ = operand(plan, smode, shome, byte, random_value(rng, byte), SRC)
            line = f"push{'.b' if byte else ''}\t{stext}"
            case = new_case(rng, "push", [line], plan, "CZNV")
            if byte:
                high = SP0 - 1 if not (smode == "inc" and shome == "sp") else SP0 + 1
                if smode == "inc" and shome == "sp":
                    # the guide: the byte at SP read, SP up by 2, down by 2, the byte written back
                    case.oracle_body = ["nop"]
                    case.why = "@SP+ in a byte operation: the guide moves SP by 2, mspdebug by 1"
                else:
                    case.oracle_body = [line, f"mov.b\t#{initial_byte(plan, high)}, 1(r1)"]
                    case.why = "PUSH.B writes one byte (the guide), mspdebug a word with 0 above"
            cases.append(case)
        for constant in CONSTANT_SOURCES:
            plan = Plan(rng)
            plan.stack()
            line = f"push{'.b' if byte else ''}\t{constant}"
            case = new_case(rng, "push", [line], plan, "CZNV")
            if byte:
                case.oracle_body = [line, f"mov.b\t#{initial_byte(plan, SP0 - 1)}, 1(r1)"]
                case.why = "PUSH.B writes one byte (the guide), mspdebug a word with 0 above"
            cases.append(case)
    for spelled, byte in (("r2", False), ("sr", False), ("r2", True)):
        plan = Plan(rng)
        plan.stack()
        line = f"push{'.b' if byte else ''}\t{spelled}"
        case = new_case(rng, "push", [line], plan, "CZNV")
        if byte:
            case.oracle_body = [line, f"mov.b\t#{initial_byte(plan, SP0 - 1)}, 1(r1)"]
            case.why = "PUSH.B writes one byte (the guide), mspdebug a word with 0 above"
        cases.append(case)
    for spelled in ("r1", "sp"):
        plan = Plan(rng)
        plan.stack()
        case = new_case(rng, "push", [f"push\t{spelled}"], plan, "CZNV")
        # the guide: "after PUSH SP; POP SP the SP is two bytes lower": the value pushed
        # is SP after the decrement; mspdebug pushes it as it was before
        case.oracle_body = ["push\tr1", "mov\tr1, 0(r1)"]
        case.why = "PUSH SP pushes SP after the decrement (the guide), mspdebug before"
        cases.append(case)
    plan = Plan(rng)
    plan.stack()
    case = new_case(rng, "push", ["push\tr1", "pop\tr1"], plan, "CZNV")
    case.oracle_body = ["push\tr1", "mov\tr1, 0(r1)", "pop\tr1"]
    case.why = "PUSH SP pushes SP after the decrement (the guide), mspdebug before"
    cases.append(case)
    return cases


def initial_byte(plan, addr):
    """The byte at addr before the case: a patch, or the data area's pattern."""
    value = pattern(addr)
    for a, size, v in plan.patches:
        if size == 1 and a == addr or size == 2 and a <= addr <= a + 1:
            value = v if size == 1 else (v >> 8 * (addr - a)) & 0xFF
    return value


def pattern(addr):
    """The data area's bytes before the patches of a case (driver.cpp makes the same)."""
    i = addr - DATA
    return (i * 73 + 41) & 0xFF


def pop(rng):
    """POP, and MOV from @SP+ in byte size, into every destination."""
    cases = []
    dsts = [("reg", h) for h in HOME_NAMES] + [("idx", h) for h in HOME_NAMES] + [("idx", "sp")] + \
        [("sym", None), ("abs", None)]
    for byte in (False, True):
        for dmode, dhome in dsts:
            for spelled in (("pop",), ("mov", "@r1+"), ("mov", "@sp+")) if not byte else (("mov", "@r1+"), ("pop",)):
                plan = Plan(rng)
                plan.stack()
                plan.put(SP0, 2, random_value(rng, False))
                dtext, _, _ = operand(plan, dmode, dhome, byte, random_value(rng, byte), DST)
                if spelled[0] == "pop":
                    line = f"pop{'.b' if byte else ''}\t{dtext}"
                else:
                    line = f"mov{'.b' if byte else ''}\t{spelled[1]}, {dtext}"
                case = new_case(rng, "pop", [line], plan, "CZNV")
                if byte:
                    case.oracle_body = byte_pop_oracle("mov.b", dtext)
                    case.why = "@SP+ in a byte operation: the guide moves SP by 2, mspdebug by 1"
                cases.append(case)
    # POP SR: a status word from the stack, GIE clear while SP is in the data area
    for value in sr_values(rng, 6):
        plan = Plan(rng)
        plan.stack()
        plan.put(SP0, 2, value & ~GIE)
        rm = free_register(rng, plan)
        cases.append(new_case(rng, "pop", [rng.choice(("pop\tr2", "pop\tsr", "mov\t@r1+, r2")), f"mov\tr2, r{rm}"],
                              plan, "CZNV"))
    return cases


def groups(rng):
    """Runs of PUSH and POP of the registers a function keeps (r4 to r10), which the
    translator does as one group, or through a routine shared by the groups alike:
    each run three times, so that a program holds it often enough for that."""
    cases = []
    runs = (["push\tr4", "push\tr5", "push\tr6"], ["push\tr10", "push\tr9", "push\tr8", "push\tr7"],
            ["push\tr4", "push\tr10"], ["pop\tr4", "pop\tr5"], ["pop\tr10", "pop\tr9", "pop\tr8"],
            ["push\tr9", "push\tr10", "pop\tr4", "pop\tr5"])
    for run in runs:
        for k in range(3):
            plan = Plan(rng)
            plan.stack()
            for offset in range(0, 8, 2):
                plan.put(SP0 + offset, 2, random_value(rng, False))
            # the bits a push keeps, read after the run once of three
            cases.append(new_case(rng, "push and pop runs", run, plan, "CZNV" if k == 0 else ""))
            cases[-1].form = " ; ".join(form_of(line) for line in run)
    return cases


def format2(rng):
    """RRC, RRA (byte and word), SWPB and SXT on every operand mode."""
    cases = []
    modes = [("reg", h) for h in HOME_NAMES] + [("idx", h) for h in HOME_NAMES + ("sp",)] + \
        [("sym", None), ("abs", None)] + [("ind", h) for h in HOME_NAMES + ("sp",)] + \
        [("inc", h) for h in HOME_NAMES]
    for op, sizes, reads_list in (("rra", (False, True), ("CZNV", "C")), ("rrc", (False, True), ("CZN", "C", "")),
                                  ("swpb", (False,), ("CZNV",)), ("sxt", (False,), ("CZNV", "", "Z"))):
        for byte in sizes:
            for k, (mode, home) in enumerate(modes):
                reads_choices = reads_list if mode == "reg" else (reads_list[k % len(reads_list)],)
                for reads in reads_choices:
                    plan = Plan(rng)
                    text, _, _ = operand(plan, mode, home, byte, random_value(rng, byte), DST)
                    line = f"{op}{'.b' if byte else ''}\t{text}"
                    cases.append(new_case(rng, "format II", [line], plan, reads))
    return cases


EMULATED_ONE = ("adc", "dadc", "dec", "decd", "inc", "incd", "sbc", "inv", "rla", "rlc", "tst", "clr")
# the bits each emulated instruction sets and the translator knows (inv: xor with #-1)
EMULATED_READS = {"dadc": "CZN", "clr": "CZNV"}
# the subsets to read, so that the short forms (inc, dec, test, not) are taken where they may be
READ_VARIANTS = ("CZNV", "ZNV", "ZN", "Z", "")


def emulated(rng):
    """The emulated one-operand instructions, byte and word, on every destination,
    with all, some or none of their bits read."""
    cases = []
    dsts = [("reg", h) for h in HOME_NAMES] + [("idx", h) for h in HOME_NAMES + ("sp",)] + \
        [("sym", None), ("abs", None)]
    k = 0
    for op in EMULATED_ONE:
        for byte in (False, True):
            for mode, home in dsts:
                full = EMULATED_READS.get(op, "CZNV")
                if op == "inv" and not xor_v("imm", None, mode, home, byte):
                    full = "CZN"
                variants = READ_VARIANTS if mode == "reg" else (READ_VARIANTS[k % len(READ_VARIANTS)],)
                k += 1
                for reads in variants:
                    reads = "".join(bit for bit in reads if bit in full)
                    plan = Plan(rng)
                    text, _, _ = operand(plan, mode, home, byte, random_value(rng, byte, op == "dadc"), DST)
                    line = f"{op}{'.b' if byte else ''}\t{text}"
                    cases.append(new_case(rng, "emulated", [line], plan, reads))
    return cases


def control(rng):
    """CALL, BR (MOV into PC), RET and RETI: control arrives where it should,
    SP moves as it should. Code addresses differ between the MSP430 and the
    8086, so the registers and stack words holding them are not compared."""
    cases = []
    operands = [("imm", None)] + [("reg", h) for h in HOME_NAMES] + [("idx", h) for h in ("bx", "cx", "si", "mem")] + \
        [("idx", "sp"), ("sym", None), ("abs", None)] + [("ind", h) for h in ("bx", "dx", "di", "mem", "sp")] + \
        [("inc", h) for h in ("si", "cx", "mem", "sp")]
    for kind in ("call", "br", "mov"):
        for mode, home in operands:
            plan = Plan(rng)
            plan.stack()
            marker = None
            ignore_regs, ignore_mem = [], []
            if mode == "imm":
                text = "#.L_t"
            elif mode == "reg":
                reg = plan.register(home)
                plan.set(reg, ".L_t")
                text = f"r{reg}"
                ignore_regs.append(reg)
            else:
                text, reg, _ = operand(plan, mode, home, False, 0, SRC)
                # the word the operand reads: the target's address
                addr = [a for a, size, _ in plan.patches][-1]
                plan.patches[-1] = (addr, 2, ".L_t")
            marker = free_register(rng, plan, text)
            if kind == "call":
                lines = [f"call\t{text}"]
            elif kind == "br":
                lines = [f"br\t{text}"]
            else:
                lines = [f"mov\t{text}, {rng.choice(('pc', 'r0'))}"]
            lines += [f"mov\t#0x1111, r{marker}", ".L_t:", f"add\t#0x2222, r{marker}"]
            case = new_case(rng, "control", lines, plan, "")
            if kind == "call":
                # the return address, where the call pushed it
                pushed = SP0 if (mode == "inc" and home == "sp") else SP0 - 2
                ignore_mem += [pushed, pushed + 1]
            case.ignore_regs, case.ignore_mem = ignore_regs, ignore_mem
            cases.append(case)
    for spelled in ("ret", "mov\t@r1+, pc", "mov\t@sp+, r0", "br\t@sp+"):
        plan = Plan(rng)
        plan.stack()
        plan.put(SP0, 2, ".L_t")
        marker = free_register(rng, plan)
        lines = [spelled, f"mov\t#0x1111, r{marker}", ".L_t:", f"add\t#0x2222, r{marker}"]
        cases.append(new_case(rng, "control", lines, plan, ""))
    for value in sr_values(rng, 4):
        plan = Plan(rng)
        plan.stack()
        plan.put(SP0, 2, value & ~GIE)
        plan.put(SP0 + 2, 2, ".L_t")
        marker = free_register(rng, plan)
        lines = ["reti", f"mov\t#0x1111, r{marker}", ".L_t:", f"add\t#0x2222, r{marker}"]
        cases.append(new_case(rng, "control", lines, plan, ""))
    return cases


def written_out(rng):
    """Forms written as the assemblers take them but no compiler writes: x(SR) for an
    absolute address, a number in symbolic mode, upper case, .w, register names."""
    cases = []
    a = lambda offset: hexw(DATA + offset)
    for line, setup in (
            (f"mov\t{a(0x10)}(r2), r5", {"mem": [(0x10, 2)]}),
            (f"mov\tr12, {a(0x50)}(r2)", {"mem": [(0x50, 2)]}),
            (f"add.b\t{a(0x13)}(sr), r13", {"mem": [(0x13, 1)]}),
            (f"xor\t{a(0x14)}(r2), r14", {"mem": [(0x14, 2)]}),
            (f"mov\t{a(0x12)}, r12", {"mem": [(0x12, 2)]}),
            (f"sub\tr9, {a(0x54)}", {"mem": [(0x54, 2)]}),
            ("MOV.W\tR12, R13", {}),
            ("ADD.B\t@R10+, R14", {"ptr": (10, 0x21)}),
            ("mov.w\t2(sp), r5", {"stack": True}),
            ("add.w\t#0x1234, &fx_data+0x46", {"mem": [(0x46, 2)]}),
            ("bis.b\t#0x81, fx_data+0x47", {"mem": [(0x47, 1)]}),
            ("cmp\t#0, r12", {}),
            ("bit\t@r3, r13", {}),
            ("and.b\t#-1, r14", {}),
    ):
        plan = Plan(rng)
        if setup.get("stack"):
            plan.stack()
            plan.put(SP0 + 2, 2, random_value(rng, False))
        for offset, size in setup.get("mem", []):
            plan.put(DATA + offset, size, random_value(rng, size == 1))
        if "ptr" in setup:
            reg, offset = setup["ptr"]
            plan.set(reg, DATA + offset)
            plan.put(DATA + offset, 1, random_value(rng, True))
        op = line.split()[0].lower().split(".")[0]
        cases.append(new_case(rng, "written out", [line], plan, reads_after(op)))
    return cases


def values(rng):
    """The arithmetic on edge values, with the carry in both ways: the status bits
    and results of each instruction where they turn over."""
    cases = []
    pairs = [("bx", "cx"), ("dx", "mem"), ("mem", "bx"), ("si", "di"), ("cx", "dx"), ("di", "si"), ("mem", "mem")]
    k = 0

    def add(op, byte, vs, vd, carry=None):
        nonlocal k
        sh, dh = pairs[k % len(pairs)]
        if byte and (sh in ("si", "di") or dh in ("si", "di")) and k % 3:
            sh, dh = "bx", "cx"
        k += 1
        case = two_operand(rng, op, byte, "reg", sh, "reg", dh, values=(vs, vd), carry=carry, table="values",
                           path=("const", "reg")[k % 2])
        if case:
            cases.append(case)

    for op in ("add", "addc", "sub", "subc", "cmp"):
        for byte in (False, True):
            edges = [e | rng.randrange(256) << 8 for e in BYTE_EDGES] if byte else WORD_EDGES
            for vs in edges:
                for vd in edges:
                    for carry in ((0, 1) if op in ("addc", "subc") else (None,)):
                        add(op, byte, vs, vd, carry)
    signs = (0x0000, 0x0001, 0x8000, 0xFFFF, 0x7FFF, 0x00FF, 0x0080)
    for op in ("and", "bit", "xor", "bic", "bis", "mov"):
        for byte in (False, True):
            chosen = signs if op in ("and", "bit", "xor") else signs[:3]
            for vs in chosen:
                for vd in chosen:
                    add(op, byte, vs | (rng.randrange(256) << 8 if byte else 0), vd)
    for byte in (False, True):
        bcd = BCD_BYTES if byte else BCD_WORDS
        for i, vs in enumerate(bcd):
            for vd in bcd[i % 2::2] if not byte else bcd:
                for carry in (0, 1):
                    add("dadd", byte, vs | (rng.randrange(256) << 8 if byte else 0), vd, carry)
    singles = (0x0000, 0x0001, 0x8000, 0xFFFF, 0x7FFF, 0x00FF, 0x0080, 0x0100, 0x8001, 0x5555)
    homes = ("bx", "cx", "mem", "dx", "si", "di")
    for op, sizes in (("rra", (False, True)), ("rrc", (False, True)), ("sxt", (False,)), ("swpb", (False,))):
        for byte in sizes:
            for i, value in enumerate(singles):
                for carry in ((0, 1) if op == "rrc" else (None,)):
                    plan = Plan(rng)
                    home = homes[(i + (carry or 0)) % len(homes)]
                    text, _, _ = operand(plan, "reg", home, byte, value, DST)
                    reads = {"rrc": "CZN"}.get(op, "CZNV")
                    case = new_case(rng, "values", [f"{op}{'.b' if byte else ''}\t{text}"], plan, reads,
                                    path=("const", "reg")[i % 2])
                    if carry is not None:
                        case.sr = case.sr & ~C | (C if carry else 0)
                    cases.append(case)
    return cases


# --- the status bits: each producer into each consumer

def producers(rng):
    """(name, lines, registers, the bits the producer leaves known, SR before)
    for a producer of the status bits. Each comes in several value sets, so
    that every bit is both 0 and 1 across them. r12 and r13 are its operands,
    r15 is left to the consumer."""
    out = []

    def add(name, lines, sets, known="CZNV", sr=None):
        for regs in sets:
            out.append((name, lines, regs, known, sr))

    w = lambda *pairs: [dict(zip((12, 13), p)) for p in pairs]
    add("add", ["add\tr12, r13"], w((1, 0xFFFF), (0x7FFF, 1), (0x8000, 0x8000), (3, 4), (0xFFFF, 0xFFFE)))
    add("addc", ["addc\tr12, r13"], w((1, 0xFFFE), (0x7FFF, 0), (0x8000, 0x8000), (0, 0)))
    add("sub", ["sub\tr12, r13"], w((1, 1), (1, 0), (0x8000, 0x7FFF), (2, 5), (5, 2)))
    add("subc", ["subc\tr12, r13"], w((1, 1), (0, 0), (0x8000, 0x7FFF), (5, 2)))
    add("cmp", ["cmp\tr12, r13"], w((1, 1), (1, 0), (0x8000, 0x7FFF), (2, 5), (0x7FFF, 0x8000)))
    add("cmp.b", ["cmp.b\t#0x80, r13"], w((0, 0x1280), (0, 0x007F), (0, 0xFF81), (0, 0x0000)))
    add("and", ["and\tr12, r13"], w((0x8001, 0x8000), (0x00F0, 0x0F0F), (0xFFFF, 0x0001)))
    add("bit", ["bit\tr12, r13"], w((0x8001, 0x8000), (0x00F0, 0x0F0F), (0xFFFF, 0x0001)))
    add("bit.b", ["bit.b\t#0x80, r13"], w((0, 0x0080), (0, 0xFF7F)))
    add("xor", ["xor\tr12, r13"], w((0x8000, 0x8000), (0x8001, 0x0001), (0x1234, 0x8000), (0xFFFF, 0x7FFF)))
    add("tst", ["tst\tr13"], w((0, 0), (0, 0x8000), (0, 0x0001)))
    add("tst.b", ["tst.b\tr13"], w((0, 0x0100), (0, 0x0080)))
    add("rra", ["rra\tr13"], w((0, 1), (0, 0x8000), (0, 0x0002), (0, 0x8003)))
    add("rrc", ["rrc\tr13"], w((0, 1), (0, 0x8000), (0, 0x0002)), known="CZN", sr=C)
    add("rrc0", ["rrc\tr13"], w((0, 1), (0, 0x8001)), known="CZN", sr=0)
    add("sxt", ["sxt\tr13"], w((0, 0x0080), (0, 0xFF00), (0, 0x017F)))
    add("dadd", ["dadd\tr12, r13"], w((0x0001, 0x9999), (0x0000, 0x0000), (0x4000, 0x5000), (0x0011, 0x0022)),
        known="CZN", sr=0)
    add("inc", ["inc\tr13"], w((0, 0xFFFF), (0, 0x7FFF), (0, 0x0005)))
    add("dec", ["dec\tr13"], w((0, 0x0001), (0, 0x8000), (0, 0x0000)))
    add("incd", ["incd\tr13"], w((0, 0xFFFE), (0, 0x7FFF)))
    add("decd", ["decd\tr13"], w((0, 0x0002), (0, 0x8001)))
    add("inv", ["inv\tr13"], w((0, 0xFFFF), (0, 0x0000), (0, 0x7FFF)))
    add("rla", ["rla\tr13"], w((0, 0x8000), (0, 0x4000), (0, 0x0001)))
    add("sr const", ["mov\t#SRVALUE, r2"], w((0, 0)))
    add("sr reg", ["mov\tr12, r2"], [{12: v} for v in (0, C | N, Z | V, C | Z | N | V)])
    add("setc", ["setc"], w((0, 0)))
    add("clrc", ["clrc"], w((0, 0)))
    add("setz setn", ["setz", "setn"], w((0, 0)))
    add("bic sr", ["bic\t#0x0105, r2"], w((0, 0)))
    add("bis sr reg", ["bis\tr12, r2"], [{12: v} for v in (C, Z | N, V)])
    add("mov.b sr", ["mov.b\tr12, r2"], [{12: v} for v in (0x0107, 0x0002)])
    add("add memory", ["add\t@r12, r13"], [{12: DATA + 0x10, 13: 0x7FFF}, {12: DATA + 0x12, 13: 0x0001}])
    return out


# consumers: (name, lines, the bits they read, the bits to read after)
CONSUMERS = [
    ("addc", ["addc\tr14, r15"], "C", "CZNV"),
    ("subc", ["subc\tr14, r15"], "C", "CZNV"),
    ("rrc", ["rrc\tr15"], "C", "CZN"),
    ("rlc", ["rlc\tr15"], "C", "CZNV"),
    ("dadd", ["dadd\tr14, r15"], "C", "CZN"),
    ("adc", ["adc\tr15"], "C", "CZNV"),
    ("sbc", ["sbc.b\tr15"], "C", "CZNV"),
    ("jne", ["jne\t.L_t", "mov\t#1, r15", ".L_t:"], "Z", "CZNV"),
    ("jeq", ["jeq\t.L_t", "mov\t#1, r15", ".L_t:"], "Z", "CZNV"),
    ("jz", ["jz\t.L_t", "mov\t#1, r15", ".L_t:"], "Z", "CZNV"),
    ("jnc", ["jnc\t.L_t", "mov\t#1, r15", ".L_t:"], "C", "CZNV"),
    ("jlo", ["jlo\t.L_t", "mov\t#1, r15", ".L_t:"], "C", "CZNV"),
    ("jc", ["jc\t.L_t", "mov\t#1, r15", ".L_t:"], "C", "CZNV"),
    ("jhs", ["jhs\t.L_t", "mov\t#1, r15", ".L_t:"], "C", "CZNV"),
    ("jn", ["jn\t.L_t", "mov\t#1, r15", ".L_t:"], "N", "CZNV"),
    ("jge", ["jge\t.L_t", "mov\t#1, r15", ".L_t:"], "NV", "CZNV"),
    ("jl", ["jl\t.L_t", "mov\t#1, r15", ".L_t:"], "NV", "CZNV"),
    ("jmp", ["jmp\t.L_t", "mov\t#1, r15", ".L_t:"], "", "CZNV"),
    ("mov r2", ["mov\tr2, r15"], "CZNV", "CZNV"),
    ("mov sr", ["mov\tsr, &fx_data+0x40"], "CZNV", "CZNV"),
    ("push r2", ["push\tr2"], "CZNV", "CZNV"),
    ("bic r2", ["bic\tr2, r15"], "CZNV", "CZNV"),
    # SR read for one bit, the rest of the word never read (translator/bits.py): into each kind of
    # home; the last three leave FLAGS as the producer left them, for the bits read after
    ("mov r2 for C", ["mov\tr2, r15", "and\t#1, r15"], "C", "CZNV"),
    ("mov r2 for Z", ["mov\tr2, r13", "rra\tr13", "and\t#1, r13"], "Z", "CZNV"),
    ("mov r2 for N", ["mov\tr2, r9", "rra\tr9", "rra\tr9", "and\t#1, r9"], "N", "CZNV"),
    ("mov r2 for V", ["mov\tr2, r12", "swpb\tr12", "and\t#1, r12"], "V", "CZNV"),
    ("bic r2 for C", ["mov\t#1, r14", "bic\tr2, r14"], "C", "CZNV"),
    ("mov r2 for Z, kept", ["mov\tr2, r11", "mov\t#2, r15", "bic\tr11, r15", "clr\tr11"], "Z", "CZNV"),
    ("mov r2 for N, kept", ["mov\tr2, r10", "mov\t#4, r15", "bic\tr10, r15", "clr\tr10"], "N", "CZNV"),
]
# the consumers after which the bits are still the producer's
KEEP_BITS = ("mov r2", "mov sr", "push r2", "bic r2 for C", "mov r2 for Z, kept", "mov r2 for N, kept")


def matrix(rng):
    """Each producer of the status bits into each consumer, on value sets that set
    and clear each bit. A consumer reading a bit the producer leaves unknown (V
    after RRC and DADD) would be a translator error by design, and is left out."""
    cases = []
    for name, plines, regs, known, sr in producers(rng):
        for cname, clines, creads, after in CONSUMERS:
            if not set(creads) <= set(known):
                continue
            stack = cname == "push r2"
            plan = Plan(rng)
            if stack:
                plan.stack()
            for reg, value in regs.items():
                plan.set(reg, value)
            if name == "add memory":
                plan.put(regs[12], 2, rng.choice((1, 0x8001, 0xFFFF)))
            bcd = cname == "dadd"
            plan.set(14, random_value(rng, False, bcd))
            plan.set(15, random_value(rng, False, bcd))
            before = random_sr(rng, stack)
            if sr is not None:
                before = before & ~C | sr
            lines = [line.replace("SRVALUE", str(random_sr(rng, stack))) for line in plines]
            if stack and name == "sr reg":
                plan.set(12, regs[12] & ~GIE)
            # what the consumer leaves known: its own bits, or the producer's for a jump and a read
            reads_known = known if cname.startswith("j") or cname in KEEP_BITS else after
            if cname == "bic r2":
                reads_known = "CZNV"
            reads = "".join(bit for bit in after if bit in reads_known)
            case = new_case(rng, "status bits", lines + clines, plan, reads, sr=before)
            case.form = f"{name} -> {cname}"
            cases.append(case)
    return cases


def same_register(rng):
    """Every two-operand instruction, byte and word, with @Rn+ as its source and Rn again in
    its destination: format1 meets only some of them so, and the destination must see Rn moved on."""
    cases = []
    for byte in (False, True):
        for k, op in enumerate(TWO):
            for dmode in ("reg", "idx"):
                case = two_operand(rng, op, byte, "inc", ("bx", "mem", "si", "cx")[k % 4], dmode, "same",
                                   table="same register")
                if case:
                    cases.append(case)
    return cases


TABLES = (format1, constants, sr_source, sr_destination, bare, r3_destination, sp_operand, push, pop,
          groups, format2, emulated, control, written_out, values, matrix, same_register)


def all_cases(seed=430):
    """Every case, numbered; the same seed makes the same cases."""
    rng = random.Random(seed)
    cases = []
    for table in TABLES:
        cases.extend(table(rng))
    for number, case in enumerate(cases, 1):
        case.id = number
        finish(rng, case)
    return cases


def finish(rng, case):
    """The registers no operand set get values; the "reg" path gets its register."""
    used = registers_in(case.body)
    if case.sr_path == "reg":
        free = [r for r in range(4, 16) if r not in used and r not in case.regs]
        if free:
            case.sr_reg = rng.choice(free)
            case.regs[case.sr_reg] = case.sr
        else:
            case.sr_path = "const"
    for reg in range(4, 16):
        if reg not in case.regs:
            case.regs[reg] = random_value(rng, False)
    case.regs = {reg: case.regs[reg] for reg in range(4, 16)}
