#!/usr/bin/env python3
"""Random C programs of integer expressions that mix 8-, 16- and 32-bit types.

    exprgen.py SEED [-o FILE]

Each program has globals of every width, four in five volatile, and a few
functions, kept apart (noinline) and calling the ones before them, of
locals and statements that compute with them: ~, -, !, casts, + - * & | ^,
compares, shifts by constant and masked counts, / and % by an odd divisor,
?:. Variables are mostly words and casts mostly bytes, and a local is read
again soon after it is set, so that clang cuts bytes from words and reads
byte results as words. main calls the functions and hashes every global
with Csmith's transparent_crc (the glue's csmith.h), as Csmith's programs
do, so tests/translator/csmith/run builds and judges them the same way.
Nothing in them is undefined on MSP430: arithmetic that could overflow is
done unsigned, shift counts stay below the width, no divisor is 0, loops
are bounded and no function calls itself.
"""

import argparse
import os
import random
import sys

# name and bits
TYPES = [
    ("int8_t", 8), ("uint8_t", 8),
    ("int16_t", 16), ("uint16_t", 16),
    ("int32_t", 32), ("uint32_t", 32),
]
UNSIGNED = {16: "uint16_t", 32: "uint32_t"}


class Var:
    def __init__(self, name, ctype, writable=True):
        self.name, self.ctype, self.writable = name, ctype, writable

    @property
    def bits(self):
        return ctype_bits(self.ctype)


def ctype_bits(ctype):
    return next(bits for name, bits in TYPES if name == ctype)


def constant(rng, bits):
    """A value of that width, often one at an edge."""
    edges = [0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF,
             0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF]
    if rng.random() < 0.4:
        value = rng.choice([e for e in edges if e < 1 << bits])
    else:
        value = rng.getrandbits(bits)
    return value


def literal(value):
    return f"{value:#x}UL" if value > 0x7FFF else str(value)


class Program:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.globals = []
        self.lines = []
        # the functions written so far, which a later one may call: (index, params)
        self.functions = []

    def type(self, byte_weight=1):
        """A C type, words weighing 2 and bytes byte_weight."""
        return self.rng.choices(TYPES, weights=[byte_weight] * 2 + [2] * 4)[0][0]

    def leaf(self, scope):
        """A variable of the scope, mostly, or a constant (its C type width too)."""
        rng = self.rng
        if rng.random() < 0.15:
            value = constant(rng, rng.choice([8, 16, 32]))
            return literal(value), 32 if value > 0x7FFF else 16
        # the newest locals most often, so that a value set is read again soon
        if scope and rng.random() < 0.75:
            var = scope[-1 - min(int(rng.expovariate(0.5)), len(scope) - 1)]
        else:
            var = rng.choice(self.globals + scope)
        return var.name, max(var.bits, 16)

    def expr(self, scope, depth):
        """A C expression and the width in bits of its promoted type (16 or 32)."""
        rng = self.rng
        if depth <= 0 or rng.random() < 0.25:
            return self.leaf(scope)
        text, bits = self.operation(scope, depth)
        if rng.random() < 0.35:
            # the result narrowed or widened, as an assignment would: bytes of words' operations
            ctype = self.type(byte_weight=6)
            return f"(({ctype})({text}))", max(ctype_bits(ctype), 16)
        return text, bits

    def operation(self, scope, depth):
        rng = self.rng
        kind = rng.random()
        if kind < 0.25:
            text, bits = self.expr(scope, depth - 1)
            return f"(~{text})", bits
        if kind < 0.3:
            text, bits = self.expr(scope, depth - 1)
            return f"(-({UNSIGNED[bits]})({text}))", bits
        if kind < 0.33:
            text, _ = self.expr(scope, depth - 1)
            return f"(!{text})", 16
        if kind < 0.45:
            text, _ = self.expr(scope, depth - 1)
            ctype = self.type()
            return f"(({ctype})({text}))", max(ctype_bits(ctype), 16)
        if kind < 0.52:
            a, _ = self.expr(scope, depth - 1)
            b, _ = self.expr(scope, depth - 1)
            op = rng.choice(["<", "<=", ">", ">=", "==", "!="])
            return f"({a} {op} {b})", 16
        if kind < 0.62:
            text, bits = self.expr(scope, depth - 1)
            if rng.random() < 0.5:
                count = str(rng.randrange(bits))
            else:
                count_text, _ = self.expr(scope, depth - 1)
                count = f"(({count_text}) & {bits - 1})"
            if rng.random() < 0.5:
                return f"(({UNSIGNED[bits]})({text}) << {count})", bits
            return f"(({text}) >> {count})", bits
        if kind < 0.66:
            a, abits = self.expr(scope, depth - 1)
            b, bbits = self.expr(scope, depth - 1)
            unsigned = UNSIGNED[max(abits, bbits)]
            op = rng.choice(["/", "%"])
            return f"(({unsigned})({a}) {op} (({unsigned})({b}) | 1))", max(abits, bbits)
        if kind < 0.72:
            c, _ = self.expr(scope, depth - 1)
            a, abits = self.expr(scope, depth - 1)
            b, bbits = self.expr(scope, depth - 1)
            return f"({c} ? {a} : {b})", max(abits, bbits)
        a, abits = self.expr(scope, depth - 1)
        b, bbits = self.expr(scope, depth - 1)
        op = rng.choice(["+", "-", "*", "&", "|", "^", "&", "|", "^"])
        bits = max(abits, bbits)
        if op in "+-*":
            # unsigned, where wrapping around is defined
            return f"(({UNSIGNED[bits]})({a}) {op} ({UNSIGNED[bits]})({b}))", bits
        return f"({a} {op} {b})", bits

    def target(self, scope):
        rng = self.rng
        writable = [var for var in scope if var.writable]
        if writable and rng.random() < 0.3:
            return rng.choice(writable)
        return rng.choice(self.globals)

    def statements(self, scope, depth, count, indent):
        rng = self.rng
        pad = "    " * indent
        scope = list(scope)
        for _ in range(count):
            kind = rng.random()
            if kind < 0.1 and self.functions:
                # a call, across which the values still to be read stay in the registers that it keeps
                index, params = rng.choice(self.functions)
                args = ", ".join(self.expr(scope, 2)[0] for _ in params)
                self.lines.append(f"{pad}func_{index}({args});")
            elif kind < 0.45:
                var = Var(f"l_{len(self.lines)}", self.type(byte_weight=4))
                text, _ = self.expr(scope, rng.randint(1, 3))
                self.lines.append(f"{pad}{var.ctype} {var.name} = {text};")
                scope.append(var)
            elif kind < 0.85:
                var = self.target(scope)
                text, _ = self.expr(scope, rng.randint(1, 3))
                op = rng.choice(["=", "=", "&=", "|=", "^="])
                if rng.random() < 0.3:
                    # += and -= on an unsigned copy, where wrapping around is defined
                    text = f"({var.ctype})(({UNSIGNED[max(var.bits, 16)]}){var.name} "\
                        f"{rng.choice('+-')} ({UNSIGNED[max(var.bits, 16)]})({text}))"
                    op = "="
                self.lines.append(f"{pad}{var.name} {op} {text};")
            elif kind < 0.93 and depth > 0:
                cond, _ = self.expr(scope, 2)
                self.lines.append(f"{pad}if ({cond}) {{")
                self.statements(scope, depth - 1, rng.randint(1, 3), indent + 1)
                if rng.random() < 0.5:
                    self.lines.append(f"{pad}}} else {{")
                    self.statements(scope, depth - 1, rng.randint(1, 3), indent + 1)
                self.lines.append(f"{pad}}}")
            elif depth > 0:
                counter = f"i_{len(self.lines)}"
                self.lines.append(f"{pad}for (int16_t {counter} = 0; {counter} < {rng.randint(1, 4)}; "
                                  f"{counter}++) {{")
                inner = scope + [Var(counter, "int16_t", writable=False)]
                self.statements(inner, depth - 1, rng.randint(1, 3), indent + 1)
                self.lines.append(f"{pad}}}")
            else:
                var = self.target(scope)
                self.lines.append(f"{pad}{var.name} = {self.leaf(scope)[0]};")

    def generate(self):
        rng = self.rng
        out = ["/* exprgen.py: random integer expressions of 8, 16 and 32 bits */",
               '#include "csmith.h"', ""]
        for index in range(rng.randint(8, 14)):
            name = self.type()
            bits = ctype_bits(name)
            var = Var(f"g_{index}", name)
            self.globals.append(var)
            volatile = "volatile " if rng.random() < 0.8 else ""
            out.append(f"static {volatile}{name} {var.name} = {literal(constant(rng, bits))};")
        out.append("")
        for index in range(rng.randint(3, 6)):
            params = [Var(f"p_{index}_{n}", self.type()) for n in range(rng.randint(1, 3))]
            self.lines = []
            self.statements(params, 2, rng.randint(6, 14), 1)
            signature = ", ".join(f"{p.ctype} {p.name}" for p in params)
            out.append(f"static __attribute__((noinline)) void func_{index}({signature})")
            out.append("{")
            out.extend(self.lines)
            out.append("}")
            out.append("")
            self.functions.append((index, params))
        out.append("int main(int argc, char* argv[])")
        out.append("{")
        out.append("    int print_hash_value = 0;")
        out.append('    if (argc == 2 && strcmp(argv[1], "1") == 0)')
        out.append("        print_hash_value = 1;")
        out.append("    platform_main_begin();")
        out.append("    crc32_gentab();")
        for _ in range(rng.randint(2, 5)):
            index, params = rng.choice(self.functions)
            args = ", ".join(self.expr([], 1)[0] for _ in params)
            out.append(f"    func_{index}({args});")
        for var in self.globals:
            out.append(f'    transparent_crc({var.name}, "{var.name}", print_hash_value);')
        out.append("    platform_main_end(crc32_context ^ 0xFFFFFFFFUL, print_hash_value);")
        out.append("    return 0;")
        out.append("}")
        return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("seed", type=int)
    parser.add_argument("-o", "--output", help="the C file (default: standard output)")
    args = parser.parse_args()
    text = Program(args.seed).generate()
    if args.output:
        # whole or not at all, for the next run that finds it there
        with open(args.output + ".new", "w") as file:
            file.write(text)
        os.replace(args.output + ".new", args.output)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
