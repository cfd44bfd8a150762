"""An MSP430 assembler of our own for the forms test: the machine code that
mspdebug runs, for every form, including those LLVM's assembler refuses.

It follows TI's MSP430x1xx family user's guide (SLAU049, SLAU144): format I
(two operands), format II (one operand), the jumps, the seven addressing
modes, the constant generator and the emulated instructions. It knows
nothing of translator/: the oracle's code must not come from the code under
test.
"""

import re

# Format I opcodes, bits 15-12
DOUBLE = {"mov": 0x4, "add": 0x5, "addc": 0x6, "subc": 0x7, "sub": 0x8, "cmp": 0x9,
          "dadd": 0xA, "bit": 0xB, "bic": 0xC, "bis": 0xD, "xor": 0xE, "and": 0xF}
# Format II: the instruction word without size, mode and register
SINGLE = {"rrc": 0x1000, "swpb": 0x1080, "rra": 0x1100, "sxt": 0x1180, "push": 0x1200, "call": 0x1280}
WORD_ONLY = {"swpb", "sxt", "call"}
# Jumps, bits 15-10, with their other names
JUMPS = {"jne": 0x2000, "jnz": 0x2000, "jeq": 0x2400, "jz": 0x2400, "jnc": 0x2800, "jlo": 0x2800,
         "jc": 0x2C00, "jhs": 0x2C00, "jn": 0x3000, "jge": 0x3400, "jl": 0x3800, "jmp": 0x3C00}
# The emulated instructions of the guide's table: (core, source, destination), "dst" for the operand
EMULATED = {
    "adc": ("addc", "#0", "dst"), "dadc": ("dadd", "#0", "dst"), "dec": ("sub", "#1", "dst"),
    "decd": ("sub", "#2", "dst"), "inc": ("add", "#1", "dst"), "incd": ("add", "#2", "dst"),
    "sbc": ("subc", "#0", "dst"), "inv": ("xor", "#-1", "dst"), "rla": ("add", "dst", "dst"),
    "rlc": ("addc", "dst", "dst"), "tst": ("cmp", "#0", "dst"), "clr": ("mov", "#0", "dst"),
    "pop": ("mov", "@r1+", "dst"), "br": ("mov", "dst", "r0"),
}
BARE = {
    "ret": ("mov", "@r1+", "r0"), "nop": ("mov", "#0", "r3"),
    "clrc": ("bic", "#1", "r2"), "clrz": ("bic", "#2", "r2"), "clrn": ("bic", "#4", "r2"),
    "setc": ("bis", "#1", "r2"), "setz": ("bis", "#2", "r2"), "setn": ("bis", "#4", "r2"),
    "dint": ("bic", "#8", "r2"), "eint": ("bis", "#8", "r2"),
}
NAMES = {"pc": 0, "sp": 1, "sr": 2, "cg": 3, **{f"r{n}": n for n in range(16)}}
# The constant generator: value -> (register, As)
CONSTANTS = {0: (3, 0), 1: (3, 1), 2: (3, 2), -1: (3, 3), 4: (2, 2), 8: (2, 3)}


class AsmError(Exception):
    pass


def register(text):
    reg = NAMES.get(text.strip().lower())
    if reg is None:
        raise AsmError(f"not a register: {text}")
    return reg


def evaluate(expr, symbols):
    """Numbers and symbols joined by + and -."""
    expr = expr.replace(" ", "")
    total = 0
    for sign, term in re.findall(r"([-+]?)([^-+]+)", expr):
        if re.fullmatch(r"0[xX][0-9a-fA-F]+|\d+", term):
            value = int(term, 0)
        elif term in symbols:
            value = symbols[term]
        else:
            raise AsmError(f"unknown symbol: {term}")
        total += -value if sign == "-" else value
    return total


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


def operand(text, symbols, at, constant_ok=True):
    """(As or Ad mode 0-3, register, extension word or None) for an operand
    whose extension word, if any, lies at address at."""
    text = text.strip()
    if text.startswith("#"):
        value = evaluate(text[1:], symbols)
        # the assemblers take the generator only for the value as written: 65535 gets a word
        if constant_ok and value in CONSTANTS:
            reg, mode = CONSTANTS[value]
            return mode, reg, None
        return 3, 0, value & 0xFFFF                       # @PC+
    if text.startswith("&"):
        return 1, 2, evaluate(text[1:], symbols) & 0xFFFF  # x(SR) with SR read as 0
    if text.startswith("@"):
        if text.endswith("+"):
            return 3, register(text[1:-1]), None
        return 2, register(text[1:]), None
    match = re.fullmatch(r"(.*)\(\s*(\w+)\s*\)", text)
    if match:
        offset = match.group(1).strip() or "0"
        return 1, register(match.group(2)), evaluate(offset, symbols) & 0xFFFF
    if text.lower() in NAMES:
        return 0, register(text), None
    # symbolic: x(PC), the PC being the address of the extension word
    return 1, 0, (evaluate(text, symbols) - at) & 0xFFFF


def expand(mnemonic, operands):
    """The core instruction for an emulated one: (core, size suffix, operands)."""
    base, _, size = mnemonic.lower().partition(".")
    if base in BARE:
        if operands:
            raise AsmError(f"{base} takes no operand")
        core, src, dst = BARE[base]
        return core, size, [src, dst]
    if base in EMULATED:
        if len(operands) != 1:
            raise AsmError(f"{base} takes one operand")
        core, src, dst = EMULATED[base]
        return core, size, [operands[0] if src == "dst" else src, operands[0] if dst == "dst" else dst]
    return base, size, operands


def encode(mnemonic, operand_text, symbols, address, final=True):
    """The words of one instruction at address; before the labels are placed
    (not final), a jump's reach is not checked."""
    core, size, operands = expand(mnemonic, split_operands(operand_text))
    if size not in ("", "b", "w"):
        raise AsmError(f"unknown size: {mnemonic}")
    byte = size == "b"
    if core in JUMPS:
        if size or len(operands) != 1:
            raise AsmError(f"a jump takes one target: {mnemonic} {operand_text}")
        target = evaluate(operands[0], symbols)
        offset = target - (address + 2)
        if final and (offset % 2 or not -512 <= offset // 2 <= 511):
            raise AsmError(f"jump out of reach: {operand_text}")
        return [JUMPS[core] | ((offset // 2) & 0x3FF)]
    if core == "reti":
        if operands or size:
            raise AsmError("reti takes nothing")
        return [0x1300]
    if core in DOUBLE:
        if len(operands) != 2:
            raise AsmError(f"{core} takes two operands")
        words = [0]
        as_, sreg, sext = operand(operands[0], symbols, address + 2)
        if sext is not None:
            words.append(sext)
        ad, dreg, dext = operand(operands[1], symbols, address + 2 * len(words), constant_ok=False)
        if ad > 1:
            raise AsmError(f"not a destination: {operands[1]}")
        if dext is not None:
            words.append(dext)
        words[0] = DOUBLE[core] << 12 | sreg << 8 | ad << 7 | byte << 6 | as_ << 4 | dreg
        return words
    if core in SINGLE:
        if len(operands) != 1:
            raise AsmError(f"{core} takes one operand")
        if byte and core in WORD_ONLY:
            raise AsmError(f"{core} has no byte form")
        # only push and call take a constant; for the others an immediate is no destination
        mode, reg, ext = operand(operands[0], symbols, address + 2, constant_ok=core in ("push", "call"))
        words = [SINGLE[core] | byte << 6 | mode << 4 | reg]
        if ext is not None:
            words.append(ext)
        return words
    raise AsmError(f"unknown instruction: {mnemonic}")


LABEL = re.compile(r"^\s*([A-Za-z_.$][\w.$]*):\s*(.*)$")


def parse(lines):
    """(label or None, mnemonic or None, operand text) for each line."""
    items = []
    for line in lines:
        line = line.split(";", 1)[0].strip()
        while True:
            match = LABEL.match(line)
            if not match:
                break
            items.append((match.group(1), None, ""))
            line = match.group(2).strip()
        if line:
            mnemonic, _, rest = line.replace("\t", " ").partition(" ")
            items.append((None, mnemonic, rest.strip()))
    return items


def assemble(lines, origin, symbols=None):
    """(bytes, labels, starts): the code of lines at origin, the address of each
    label, and the address of each instruction in order."""
    items = parse(lines)
    symbols = dict(symbols or {})
    # two passes: the sizes do not depend on label values (the generator is
    # chosen by the value only for an immediate, and labels are never such)
    for final in (False, True):
        address = origin
        words, starts = [], []
        for label, mnemonic, text in items:
            if label:
                symbols[label] = address
                continue
            lookup = symbols if final else _Lenient(symbols)
            code = encode(mnemonic, text, lookup, address, final)
            starts.append(address)
            words.extend(code)
            address += 2 * len(code)
    data = b"".join(w.to_bytes(2, "little") for w in words)
    return data, {k: v for k, v in symbols.items()}, starts


class _Lenient(dict):
    """The first pass's symbols: a label not placed yet counts as 0x4000, a
    value that the generator never stands for."""

    def __init__(self, symbols):
        super().__init__(symbols)

    def __contains__(self, key):
        return True

    def __missing__(self, key):
        return 0x4000
