#!/usr/bin/env python3
"""The MSP430 side's helper routines (helpers.c, start.s) against exact
arithmetic: operands generated from a fixed seed, each 16-bit word of each
operand at 0, 1, 7FFFh, 8000h, FFFFh or beside them or anything, built into
a C program that clang compiles for MSP430, so that every helper is called
as clang calls it; the simulator runs it and Python computes what each call
must give. Prints a checksum and a count of cases per routine, and each
differing case; fails on any.

  helpers_test.py BUILD   (BUILD: a folder that sim.py prepare made)
"""

import os
import random
import subprocess
import shutil
import sys
import zlib

import sim

EDGES = [0, 1, 2, 0x7FFE, 0x7FFF, 0x8000, 0x8001, 0xFFFE, 0xFFFF]


def operand(rng, words):
    value = 0
    for i in range(words):
        word = rng.choice(EDGES) if rng.random() < 0.6 else rng.getrandbits(16)
        value |= word << (16 * i)
    # now and then a small number, the case a division's loop meets most
    if rng.random() < 0.1:
        value = rng.randrange(1, 20)
    return value


def signed(value, bits):
    return value - (1 << bits) if value >> (bits - 1) else value


def div(n, d, bits, is_signed):
    """(quotient, remainder) as the helpers give them: by 0 all ones and the
    dividend; otherwise C's, the quotient wrapped (the most negative number
    divided by -1 is itself)."""
    mask = (1 << bits) - 1
    if d == 0:
        return mask, n
    if is_signed:
        sn, sd = signed(n, bits), signed(d, bits)
        q = abs(sn) // abs(sd)
        if (sn < 0) != (sd < 0):
            q = -q
        r = sn - q * sd
        return q & mask, r & mask
    return n // d, n % d


def shift(x, count, bits, kind):
    """x shifted by count as the helpers do it: a count past the width shifts every bit out."""
    mask = (1 << bits) - 1
    if kind == "shl":
        return (x << count) & mask if count < bits else 0
    if kind == "lshr":
        return x >> count if count < bits else 0
    return (signed(x, bits) >> min(count, bits)) & mask


C_TYPES = {16: "uint16_t", 32: "uint32_t", 64: "uint64_t"}
# the shift helpers by width: left, right, right with the sign (helpers.c)
SHIFT_HELPERS = {32: ("__mspabi_slll", "__mspabi_srll", "__mspabi_sral"), 64: ("__ashldi3", "__lshrdi3", "__ashrdi3")}
S_TYPES = {16: "int16_t", 32: "int32_t", 64: "int64_t"}
BUFFER = 32


def generate(seed=430):
    """The C program and, by routine, (cases, the bytes it must write)."""
    rng = random.Random(seed)
    pairs = {16: 900, 32: 700, 64: 500}
    tables, body, expect = [], [], {}
    for bits, count in pairs.items():
        values = [(operand(rng, bits // 16), operand(rng, bits // 16)) for _ in range(count)]
        u, s = C_TYPES[bits], S_TYPES[bits]
        tables.append(f"static const {u} p{bits}[{count}][2] = {{" +
                      ",".join(f"{{{a:#x}u,{b:#x}u}}" for a, b in values) + "};")
        nbytes = bits // 8
        ops = [
            ("mpy", f"({u})(p{bits}[i][0] * p{bits}[i][1])", lambda a, b: a * b),
            ("divu", f"p{bits}[i][0] / p{bits}[i][1]", lambda a, b: div(a, b, bits, False)[0]),
            ("remu", f"p{bits}[i][0] % p{bits}[i][1]", lambda a, b: div(a, b, bits, False)[1]),
            ("divs", f"({u})(({s})p{bits}[i][0] / ({s})p{bits}[i][1])", lambda a, b: div(a, b, bits, True)[0]),
            ("rems", f"({u})(({s})p{bits}[i][0] % ({s})p{bits}[i][1])", lambda a, b: div(a, b, bits, True)[1]),
        ]
        if bits >= 32:
            ops.append(("mulo", f"mulo{bits}(p{bits}[i][0], p{bits}[i][1])", None))
        for name, expr, model in ops:
            key = f"{name}{bits}"
            body.append(f"for (i = 0; i < {count}; ++i) {{ {u} r = {expr}; out(&r, {nbytes}); }}")
            data = bytearray()
            for a, b in values:
                if name == "mulo":
                    p = signed(a, bits) * signed(b, bits)
                    data += (p & ((1 << bits) - 1)).to_bytes(nbytes, "little")
                    data += bytes([int(not -(1 << (bits - 1)) <= p < (1 << (bits - 1))), 0])
                else:
                    data += (model(a, b) & ((1 << bits) - 1)).to_bytes(nbytes, "little")
            expect[key] = (count, bytes(data))
        if bits >= 32:
            xs = [operand(rng, bits // 16) for _ in range(12)]
            # every count that C defines, in a shift as clang calls the helper for it; the
            # counts past the width, which C leaves undefined (clang 19 and 21 compute some
            # of them inline), in a call of the helper by its name
            counts = list(range(0, bits))
            wide = [bits, bits + 1, bits + 2, bits + 31, 200, 255, 0x8000 + 3, 0xFFFF]
            tables.append(f"static const {u} x{bits}[{len(xs)}] = {{" + ",".join(f"{x:#x}u" for x in xs) + "};")
            tables.append(f"static const uint16_t n{bits}[{len(counts)}] = {{" + ",".join(map(str, counts)) + "};")
            tables.append(f"static const uint16_t w{bits}[{len(wide)}] = {{" + ",".join(map(str, wide)) + "};")
            names = SHIFT_HELPERS[bits]
            for kind, expr, call in (("shl", f"x{bits}[i] << n{bits}[j]", f"{names[0]}(x{bits}[i], w{bits}[j])"),
                                     ("lshr", f"x{bits}[i] >> n{bits}[j]", f"{names[1]}(x{bits}[i], w{bits}[j])"),
                                     ("ashr", f"({u})(({s})x{bits}[i] >> n{bits}[j])",
                                      f"({u}){names[2]}(({s})x{bits}[i], w{bits}[j])")):
                key = f"{kind}{bits}"
                body.append(f"for (i = 0; i < {len(xs)}; ++i) {{ for (j = 0; j < {len(counts)}; ++j) "
                            f"{{ {u} r = {expr}; out(&r, {nbytes}); }} for (j = 0; j < {len(wide)}; ++j) "
                            f"{{ {u} r = {call}; out(&r, {nbytes}); }} }}")
                data = bytearray()
                for x in xs:
                    for n in counts + wide:
                        data += shift(x, n, bits, kind).to_bytes(nbytes, "little")
                expect[key] = (len(xs) * (len(counts) + len(wide)), bytes(data))
    # memcpy, memmove and memset over a buffer of a known pattern, at every
    # overlap of the two ranges in both directions
    lengths = [0, 1, 2, 3, 5, 8, 13]
    for name in ("memcpy", "memmove", "memset"):
        data = bytearray()
        cases = 0
        for dst in range(13):
            for src in range(13):
                for n in lengths:
                    if name == "memcpy" and abs(dst - src) < n:
                        continue  # memcpy's ranges may not overlap
                    buf = bytearray((7 * k + 1) & 0xFF for k in range(BUFFER))
                    if name == "memset":
                        buf[dst:dst + n] = bytes([(src * 37 + 0x80) & 0xFF]) * n
                    else:
                        buf[dst:dst + n] = bytes(buf[src:src + n])
                    data += buf
                    cases += 1
        expect[name] = (cases, bytes(data))
        if name == "memset":
            call = "memset(b + dst, (int)(src * 37 + 0x80) - 256 * (src * 37 + 0x80 > 255), n)"
        else:
            call = f"{name}(b + dst, b + src, n)"
        skip = "if (abs16(dst - src) < n) continue;" if name == "memcpy" else ""
        body.append(f"for (dst = 0; dst < 13; ++dst) for (src = 0; src < 13; ++src) for (k = 0; k < 7; ++k) {{"
                    f" uint16_t n = lengths[k]; {skip} fill(); {call}; out(b, {BUFFER}); }}")
    program = HEAD + "\n".join(tables) + "\nint dos_main(void)\n{\n    uint16_t i, j, dst, src, k;\n" + \
        "\n".join("    " + line for line in body) + "\n    (void)j; (void)k; (void)dst; (void)src;\n" + \
        "    return 0;\n}\n"
    return program, expect


HEAD = """#include <stddef.h>
#include <stdint.h>
void dos_write(uint16_t handle, const char* bytes, uint16_t count);
void* memcpy(void* d, const void* s, size_t n);
void* memmove(void* d, const void* s, size_t n);
void* memset(void* d, int c, size_t n);
uint32_t __mspabi_slll(uint32_t x, uint16_t count);
uint32_t __mspabi_srll(uint32_t x, uint16_t count);
int32_t __mspabi_sral(int32_t x, uint16_t count);
uint64_t __ashldi3(uint64_t x, uint16_t count);
uint64_t __lshrdi3(uint64_t x, uint16_t count);
int64_t __ashrdi3(int64_t x, uint16_t count);
static void out(const void* p, uint16_t n) { dos_write(1, (const char*)p, n); }
static const uint16_t lengths[7] = {0, 1, 2, 3, 5, 8, 13};
static unsigned char b[%d];
static void fill(void) { for (uint16_t k = 0; k < sizeof b; ++k) b[k] = (unsigned char)(7 * k + 1); }
static uint16_t abs16(int16_t v) { return v < 0 ? (uint16_t)-v : (uint16_t)v; }
static uint32_t mulo32(uint32_t a, uint32_t b)
{ int32_t r; int16_t o = __builtin_mul_overflow((int32_t)a, (int32_t)b, &r); out(&r, 4); return (uint32_t)o; }
static uint64_t mulo64(uint64_t a, uint64_t b)
{ int64_t r; int16_t o = __builtin_mul_overflow((int64_t)a, (int64_t)b, &r); out(&r, 8); return (uint64_t)o; }
""" % BUFFER


def main(argv):
    build = argv[0]
    program, expect = generate()
    source = os.path.join(build, "helpers_test.c")
    with open(source, "w") as f:
        f.write(program)
    clang = shutil.which("clang++") or "clang"
    subprocess.run([clang, "-x", "c", "--target=msp430", "-O1", "-ffreestanding", "-fno-builtin", "-w", "-S",
                    source, "-o", source[:-2] + ".s"], check=True)
    out = os.path.join(build, "helpers_test.out")
    sim.run(build, out, [source[:-2] + ".s"], timeout=120)
    with open(out + ".state") as f:
        state = f.read().strip()
    if state != "ok 0":
        print(f"FAIL the helpers' test on the simulator: {state}")
        return 1
    with open(out, "rb") as f:
        got = f.read()
    failed = 0
    at = 0
    # the mulo cases write the product and then the flag's low 32 or 64 bits
    for key, (count, data) in expect.items():
        if key.startswith("mulo"):
            nbytes = int(key[4:]) // 8
            data = b"".join(data[i:i + nbytes] + data[i + nbytes:i + nbytes + 1] + bytes(nbytes - 1)
                            for i in range(0, len(data), nbytes + 2))
        part = got[at:at + len(data)]
        at += len(data)
        size = len(data) // count
        wrong = [i for i in range(count) if part[i * size:(i + 1) * size] != data[i * size:(i + 1) * size]]
        print(f"{key}: {count} cases, checksum {zlib.crc32(part):08X}" + (f", {len(wrong)} wrong" if wrong else ""))
        for i in wrong[:5]:
            print(f"  case {i}: got {part[i * size:(i + 1) * size].hex()}, want {data[i * size:(i + 1) * size].hex()}")
        failed += len(wrong)
    if at != len(got):
        print(f"FAIL {len(got)} bytes written, {at} expected")
        failed += 1
    print(f"the MSP430 helpers: {sum(c for c, _ in expect.values())} cases, {failed} wrong")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
