"""The cases of the helper test: every global routine of
translator/runtime/mspabi.S, called by HELPERS.COM on operands from a fixed
seed, with the results that exact arithmetic gives.

    python3 cases.py OUT   writes OUT/table.s (the routines, for the driver),
                           OUT/CASES.BIN (their cases) and OUT/expect.txt
                           (what HELPERS.COM must print)

The results where C leaves them undefined are those that mspabi.S promises:
x / 0 all ones, x % 0 x, the most negative number / -1 itself, a shift by
the width or more every bit out; the count of a shift is an unsigned word."""

import binascii
import os
import random
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RUNTIME = os.path.join(HERE, "..", "..", "..", "translator", "runtime", "mspabi.S")
SEED = 0x5EED2027

# each 16-bit word of an operand is often one of these: 0, 1, 7FFFh, 8000h, FFFFh and beside them
EDGES = (0x0000, 0x0001, 0x0002, 0x7FFE, 0x7FFF, 0x8000, 0x8001, 0xFFFE, 0xFFFF)

# the memory routines' buffers lie in ARENA_LO..FFFFh, above the program and its stack (driver.S)
ARENA_LO = 0x3000
TOP = 0x10000


def fill(address):
    """The byte that HELPERS.COM writes at each address of a window before a memory routine runs."""
    return ((address * 0x9E35) >> 8) & 0xFF


def wrap(value, bits):
    return value & ((1 << bits) - 1)


def signed(value, bits):
    value = wrap(value, bits)
    return value - (1 << bits) if value >> (bits - 1) else value


def words(value, count):
    return [(value >> (16 * i)) & 0xFFFF for i in range(count)]


# --- exact results -----------------------------------------------------------


def divide(a, b, bits, is_signed, remainder):
    if is_signed:
        a, b = signed(a, bits), signed(b, bits)
    if b == 0:
        return wrap(a if remainder else -1, bits)
    q = abs(a) // abs(b)
    if (a < 0) != (b < 0):
        q = -q
    return wrap(a - b * q if remainder else q, bits)


def shift(a, n, bits, kind):
    if kind == "left":
        return wrap(a << n, bits)
    if kind == "logical":
        return wrap(a, bits) >> n
    return wrap(signed(a, bits) >> n, bits)


def multiply_overflow(a, b, bits):
    product = signed(a, bits) * signed(b, bits)
    fits = -(1 << (bits - 1)) <= product < 1 << (bits - 1)
    return wrap(product, bits), 0 if fits else 1


# --- operands ----------------------------------------------------------------


def edge_or_random(rng):
    return rng.choice(EDGES) if rng.random() < 0.5 else rng.getrandbits(16)


def operand(rng, bits):
    """One operand, mostly built word by word from EDGES, else of a random length and sign, or one
    word alone, so that a product lands in a single word of its high half."""
    way = rng.randrange(6)
    count = bits // 16
    if way == 0:
        return sum(rng.choice(EDGES) << (16 * i) for i in range(count))
    if way == 1:
        return sum(edge_or_random(rng) << (16 * i) for i in range(count))
    if way == 5:
        alone = edge_or_random(rng) << (16 * rng.randrange(count))
        return wrap(-alone, bits) if rng.random() < 0.5 else alone
    value = rng.getrandbits(rng.randint(0, bits))
    if way == 2:
        return value
    if way == 3:
        return wrap(-value, bits)
    return rng.getrandbits(bits)


def division_operands(rng, bits, count):
    """Every pair of EDGES words for 16 bits; then pairs of every kind, with dividends near a multiple
    of the divisor, so that the remainder meets the divisor in each word of the comparison."""
    pairs = []
    if bits == 16:
        pairs += [(a, b) for a in EDGES for b in EDGES]
    while len(pairs) < count:
        b = operand(rng, bits)
        if rng.random() < 0.3:
            q = operand(rng, bits)
            r = rng.choice((0, 1, wrap(b - 1, bits), wrap(-1, bits), operand(rng, bits)))
            a = wrap(b * q + r, bits)
        elif rng.random() < 0.1:
            a = rng.choice((b, wrap(b + 1, bits), wrap(b - 1, bits), wrap(-b, bits)))
        else:
            a = operand(rng, bits)
        pairs.append((a, b))
    return pairs


def multiply_operands(rng, bits, count):
    """As division_operands; pairs whose product is just inside or just outside the signed range; and
    powers of two (and beside them), whose product may differ from the sign in one word alone."""
    pairs = [(a, b) for a in EDGES for b in EDGES] if bits == 16 else []
    limit = 1 << (bits - 1)

    def power():
        return wrap(rng.choice((1, -1)) * (1 << rng.randrange(bits)) + rng.choice((0, 0, 1, -1)), bits)

    while len(pairs) < count:
        a = operand(rng, bits)
        way = rng.random()
        if way < 0.15:
            pairs.append((power(), power()))
        elif way < 0.5 and signed(a, bits) != 0:
            magnitude = abs(signed(a, bits))
            b = limit // magnitude + rng.choice((-1, 0, 1))
            if rng.random() < 0.5:
                b = -b - rng.choice((0, 1))
            pairs.append((a, wrap(b, bits)))
        else:
            pairs.append((a, operand(rng, bits)))
    return pairs


def shift_operands(rng, bits, per_count):
    """Every count from 0 to twice the width, each with per_count values; then counts that are edges."""
    cases = []
    for n in range(2 * bits + 1):
        cases += [(operand(rng, bits), n) for _ in range(per_count)]
    for n in EDGES[1:] + (bits - 1, bits, bits + 1, 0x00FF, 0x0100):
        cases += [(operand(rng, bits), n) for _ in range(2)]
    return cases


# --- memory ------------------------------------------------------------------

SIZES = list(range(21)) + [31, 32, 33, 127, 128, 129, 255, 256, 257, 300]
MARGIN = 3


def offsets(n, overlapping):
    """dest - src: every overlap for small sizes, a sample for the others; only disjoint (or the
    same buffer) when not overlapping."""
    if overlapping:
        if n <= 20:
            return range(-n - 1, n + 2)
        return sorted({0, 1, 2, n // 2, n - 1, n, n + 1} | {-d for d in (1, 2, n // 2, n - 1, n, n + 1)})
    return [0, n, n + 1, n + 5, -n, -n - 1, -n - 5]


def placements(rng, n, d):
    """(dest, src) for one size and offset: low in the arena; dest, src or the end of both at
    8000h, or 8000h anywhere inside them; ending at the top of the segment (an empty one
    just below it)."""
    span = abs(d) + n
    low = rng.randrange(ARENA_LO + 0x100, 0x7000)
    found = [low, 0x8000 - max(d, 0), 0x8000 - max(-d, 0), 0x8000 - span, TOP - span - (n == 0)]
    if span >= 2:
        found.append(0x8000 - rng.randint(1, span - 1))
    return [(lo + max(d, 0), lo + max(-d, 0)) for lo in sorted(set(found))]


def window(dest, src, n):
    lo = max(min(dest, src) - MARGIN, ARENA_LO)
    hi = min(max(dest, src) + n + MARGIN, TOP)
    return lo, hi


def memory_case(name, dest, src_or_c, n):
    src = dest if name == "memset" else src_or_c
    lo, hi = window(dest, src, n)
    before = bytes(fill(a) for a in range(lo, hi))
    after = bytearray(before)
    if name == "memset":
        after[dest - lo : dest - lo + n] = bytes([src_or_c & 0xFF]) * n
    else:
        after[dest - lo : dest - lo + n] = before[src - lo : src - lo + n]
    return [dest, src_or_c, n, lo, wrap(hi - lo, 16)], [dest, binascii.crc_hqx(bytes(after), 0)]


def memory_cases(rng, name):
    cases = []
    for n in SIZES:
        if name == "memset":
            for c in rng.sample(EDGES, 4) + [rng.getrandbits(16)]:
                for dest, _ in placements(rng, n, 0):
                    cases.append(memory_case(name, dest, c, n))
            continue
        for d in offsets(n, name == "memmove"):
            for dest, src in placements(rng, n, d):
                cases.append(memory_case(name, dest, src, n))
    return cases


# --- the routines ------------------------------------------------------------

# kind: (the driver's stub, the words in and out of each operand and result)
KINDS = {
    "w16": ("kind_w16", (1, 1), (1,)),
    "w32": ("kind_w32", (2, 2), (2,)),
    "shift32": ("kind_shift32", (2, 1), (2,)),
    "mulo32": ("kind_mulo32", (2, 2), (2, 1)),
    "builtin64": ("kind_builtin64", (4, 4), (4,)),
    "mulo64": ("kind_mulo64", (4, 4), (4, 1)),
    "shift64": ("kind_shift64", (4, 1), (4,)),
    "memory": ("kind_memory", (1, 1, 1, 1, 1), (1, 1)),
}


def arithmetic(bits, pairs, result):
    """[(in words, out words)] of binary operations on bits-wide operands."""
    count = bits // 16
    cases = []
    for a, b in pairs:
        out = result(a, b)
        out = out if isinstance(out, tuple) else (out,)
        flat = words(out[0], count) + list(out[1:])
        cases.append((words(a, count) + words(b, count), flat))
    return cases


def routines(per_routine):
    """[(name, kind, cases)] in the order of the table; each routine's operands from its own seed."""
    found = []

    def add(name, kind, make):
        rng = random.Random(f"{SEED}:{name}")
        found.append((name, kind, make(rng)))

    for name, signed_, rem in (("divu", 0, 0), ("remu", 0, 1), ("divi", 1, 0), ("remi", 1, 1)):
        add(f"__mspabi_{name}", "w16", lambda rng, s=signed_, r=rem: arithmetic(
            16, division_operands(rng, 16, per_routine), lambda a, b: divide(a, b, 16, s, r)))
    add("__mspabi_mpyi", "w16", lambda rng: arithmetic(
            16, multiply_operands(rng, 16, per_routine), lambda a, b: wrap(a * b, 16)))

    for name, signed_, rem in (("divul", 0, 0), ("remul", 0, 1), ("divli", 1, 0), ("remli", 1, 1)):
        add(f"__mspabi_{name}", "w32", lambda rng, s=signed_, r=rem: arithmetic(
            32, division_operands(rng, 32, per_routine), lambda a, b: divide(a, b, 32, s, r)))
    add("__mspabi_mpyl", "w32", lambda rng: arithmetic(
            32, multiply_operands(rng, 32, per_routine), lambda a, b: wrap(a * b, 32)))
    add("__mulosi4", "mulo32", lambda rng: arithmetic(
            32, multiply_operands(rng, 32, per_routine), lambda a, b: multiply_overflow(a, b, 32)))

    for name, kind in (("__mspabi_slll", "left"), ("__mspabi_srll", "logical"), ("__mspabi_sral", "arithmetic")):
        add(name, "shift32", lambda rng, k=kind: [
            (words(a, 2) + [n], words(shift(a, n, 32, k), 2)) for a, n in shift_operands(rng, 32, 40)])

    for name, signed_, rem in (("divull", 0, 0), ("remull", 0, 1), ("divlli", 1, 0), ("remlli", 1, 1)):
        add(f"__mspabi_{name}", "builtin64", lambda rng, s=signed_, r=rem: arithmetic(
            64, division_operands(rng, 64, per_routine), lambda a, b: divide(a, b, 64, s, r)))
    add("__mspabi_mpyll", "builtin64", lambda rng: arithmetic(
            64, multiply_operands(rng, 64, per_routine), lambda a, b: wrap(a * b, 64)))
    add("__mulodi4", "mulo64", lambda rng: arithmetic(
            64, multiply_operands(rng, 64, per_routine), lambda a, b: multiply_overflow(a, b, 64)))

    for name, kind in (("__ashldi3", "left"), ("__lshrdi3", "logical"), ("__ashrdi3", "arithmetic")):
        add(name, "shift64", lambda rng, k=kind: [
            (words(a, 4) + [n], words(shift(a, n, 64, k), 4)) for a, n in shift_operands(rng, 64, 20)])

    for name in ("memcpy", "memmove", "memset"):
        add(name, "memory", lambda rng, n=name: memory_cases(rng, n))
    return found


def runtime_globals():
    with open(RUNTIME, encoding="utf-8") as f:
        return re.findall(r"^\s*\.globl\s+(\w+)", f.read(), flags=re.M)


def checksum(cases):
    return binascii.crc_hqx(b"".join(struct.pack(f"<{len(out)}H", *out) for _, out in cases), 0)


def write(out_dir, per_routine):
    table = routines(per_routine)
    names = [name for name, _, _ in table]
    missing = sorted(set(runtime_globals()) - set(names))
    if missing:
        sys.exit(f"cases.py: no cases for {', '.join(missing)} of mspabi.S")
    os.makedirs(out_dir, exist_ok=True)
    asm = [
        "// Written by tests/translator/helpers/cases.py: the routines HELPERS.COM calls, in the order",
        "// of their cases in CASES.BIN. Each entry: its name, its address, the driver's stub for its",
        "// kind, the number of cases, the words of each operand and result (0-ended).",
        "        .code16",
        "        .globl  arena_lo, routines, routines_end",
        f"        .set    arena_lo, {ARENA_LO:#06x}",
        '        .section .rodata.routines, "a"',
        "routines:",
    ]
    expect = []
    with open(os.path.join(out_dir, "CASES.BIN"), "wb") as data:
        for index, (name, kind, cases) in enumerate(table):
            stub, ins, outs = KINDS[kind]
            for i, o in cases:
                assert len(i) == sum(ins) and len(o) == sum(outs), name
                data.write(struct.pack(f"<{len(i) + len(o)}H", *i, *o))
            layout = ", ".join(str(w) for w in (*ins, 0, *outs, 0))
            asm += [f"        .word   .Lname{index}, {name}, {stub}, {len(cases)}", f"        .byte   {layout}"]
            expect.append(f"{name}: {len(cases)} cases, crc {checksum(cases):04X}")
    expect.append(f"HELPERS: {len(table)} routines, 0 failed")
    asm.append("routines_end:")
    for index, name in enumerate(names):
        asm.append(f'.Lname{index}: .asciz "{name}"')
    asm.append('        .section .note.GNU-stack, "", @progbits')
    with open(os.path.join(out_dir, "table.s"), "w", encoding="utf-8") as f:
        f.write("\n".join(asm) + "\n")
    with open(os.path.join(out_dir, "expect.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(expect) + "\n")


if __name__ == "__main__":
    write(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 3000)
