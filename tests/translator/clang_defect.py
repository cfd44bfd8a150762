#!/usr/bin/env python3
"""Finds, in the MSP430 machine code that clang makes, a defect of its MSP430
back end: a byte widened to a word by SUBREG_TO_REG 0, which says that the
high byte is 0, where the byte may be the low byte of a word whose high byte
is not, and that word then read whole.

    clang_defect.py [--clang CMD] [--same-as PROGRAM.s] [--harmless] MODULE.bc
    clang_defect.py [--harmless] DUMP

With a module (.bc or .ll) it compiles it as the DOS build does (CMD
--target=msp430 -S with the options of cmake/msp430_codegen.options; CMD is
clang unless given, and may be several words, as for a chroot) and reads
what -mllvm -print-after=codegenprepare,finalize-isel prints; with --same-as
it first makes sure that the compile gives the build's own assembly. Any
other file is read as such a dump. It names each function and source line
where the defect is and exits with 1; 0 when there is none; 2 when it cannot
tell.

On MSP430 a byte instruction that writes a register clears its high byte,
so clang widens such a byte for free: SUBREG_TO_REG 0. But a COPY of a
word's subreg_8bit is no instruction at all, and when a PHI (a select that
clang expands into branches, a shift loop) or a COPY brings one there, the
word's high byte goes along into the widened value. Every byte counts here
that is not known to come from a byte instruction, from a word whose high
byte is 0 as its instructions show (mov.b into it, a constant below 256,
and, bic, bis, xor and rra of such words), or from a call that returns it
zero-extended (zeroext), as clang's callees and the assembly routines do. clang also widens with
SUBREG_TO_REG 0 where any high byte would do (the first step of a sign
extension, sxt next); such a widening, whose every use reads the low byte
alone, is counted apart as harmless (and listed with --harmless).
"""

import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
from dataclasses import dataclass, field

# the MSP430 byte instructions that write a register (mov.b, the two-operand
# arithmetic and logic, rra.b, rrc.b): each clears the register's high byte
BYTE_OPCODE = re.compile(r"(MOV|ADD|ADDC|AND|BIS|BIC|XOR|SUB|SUBC|DADD)8r[rmnpci]|(RRA|RRC)8r")
# mov.b into a word register: its high byte 0
ZERO_EXTENDING_WORD = {"MOVZX16rr8", "MOVZX16rm8", "ZEXT16r"}
# word instructions whose result's low byte hangs on their register operands'
# low bytes alone (and the carry), so long as their status bits are not read
LOW_BYTE_FROM_LOW_BYTES = re.compile(r"(ADD|ADDC|AND|BIS|BIC|XOR|SUB|SUBC)16r[rci]")
# and those that read only the low byte of their operand
LOW_BYTE_READERS = {"SEXT16r"}

MACHINE_START = re.compile(r"^# Machine code for function (\S+?):")
MACHINE_END = re.compile(r"^# End machine code for function ")
IR_DEFINE = re.compile(r"^define\b.*?@(\"[^\"]+\"|[\w.$]+)\(")
# a direct call in the IR that returns a byte, with its return attributes before the type
IR_BYTE_CALL = re.compile(r"\bcall\s+(?P<attrs>(?:[\w()]+\s+)*?)i8\s+@(?P<callee>\"[^\"]+\"|[\w.$]+)\(")
BLOCK = re.compile(r"^bb\.\d+")
DEF_ITEM = re.compile(
    r"(?:(?:dead|undef|renamable|early-clobber|internal|killed|implicit-def|def)\s+)*"
    r"(?:%(?P<vreg>\d+)|\$(?P<phys>\w+))(?:\.\w+)?(?::(?P<cls>\w+))?(?:\(tied-def \d+\))?"
)
# DEFS = [FLAGS] OPCODE OPERANDS; the flags (nsw, nuw, frame-setup...) are lower case, opcodes not
INSTRUCTION = re.compile(r"^\s+(?:(?P<defs>[^=]*?)\s*=\s*)?(?:[a-z][\w-]*\s+)*(?P<opcode>[A-Z][\w]*)\b(?P<rest>.*)$")
CALL = re.compile(r"CALL[imr]")
# a virtual register as an operand: %N, its subregister, its class
VREG_USE = re.compile(r"(?<![\w.%-])%(?P<vreg>\d+)(?:\.(?P<sub>\w+))?(?::(?P<cls>\w+))?")
OPERAND_FLAGS = re.compile(r"^(?:(?:killed|undef|renamable|internal|implicit|debug-use)\s+)*")
SUBREG_TO_REG_ZERO = re.compile(r"^\s*0\s*,\s*(?:(?:killed|undef|renamable)\s+)*%(?P<vreg>\d+)(?::(?P<cls>\w+))?")
STATUS_READ_AFTER = re.compile(r"implicit-def \$sr\b")


@dataclass
class Instr:
    opcode: str
    text: str  # the operands, as printed
    location: str
    defs: list  # (vreg or None, class or physical register)
    after_call: str = ""  # the callee of the call just before it in its block, if r12 is still its result

    @property
    def ops(self):
        """The operand text: no memory operands, no debug location."""
        rest = self.text.split(" :: ", 1)[0]
        return re.split(r",?\s*debug-(?:location|instr-number)\b", rest, maxsplit=1)[0]

    def uses(self):
        return [(m.group("vreg"), m.group("sub")) for m in VREG_USE.finditer(self.ops)]

    def shown(self):
        defs = ", ".join(f"%{v}" if v else f"${c}" for v, c in self.defs)
        return f"{defs} = {self.opcode}{self.ops.rstrip()}" if defs else f"{self.opcode}{self.ops.rstrip()}"


@dataclass
class Function:
    name: str
    zeroext_callees: set  # callees whose every byte returned here is zeroext
    instrs: list = field(default_factory=list)


@dataclass
class Finding:
    function: str
    widening: Instr
    chain: list  # (instruction, its value, why) from the widened byte back to where its high byte came from
    reader: list  # the instruction that reads the widened word whole, if one does


def immediate(ops, index):
    """The 16-bit immediate that is an instruction's operand index, None when it is no number."""
    parts = ops.split(",")
    if len(parts) <= index:
        return None
    try:
        return int(parts[index].strip()) & 0xFFFF
    except ValueError:
        return None


def made_of(instr, cls, function):
    """What the high byte of the value that instr defines is made of:
    ("clean", []), ("any", inputs) when it is 0 if those of all the inputs are,
    ("all", inputs) when it is 0 if that of any input is, or ("leaf", why)."""
    ops, opcode = instr.ops, instr.opcode
    regs = [v for v, _ in instr.uses()]
    if opcode == "PHI":
        return ("any", regs)
    if opcode == "COPY":
        source = OPERAND_FLAGS.sub("", ops.strip()).split(",")[0].strip()
        m = VREG_USE.fullmatch(source)
        if source == "$r12b" and instr.after_call in function.zeroext_callees:
            return ("clean", [])
        if source.startswith("$"):
            came = f"returned by {instr.after_call}, not zeroext" if instr.after_call else "as it came"
            return ("leaf", f"the register {source}, {came}")
        if not m or m.group("sub") not in (None, "subreg_8bit"):
            return ("leaf", f"a COPY of {source}")
        # the same value, or the low byte of a word: as clean as the word's high byte
        return ("any", [m.group("vreg")])
    if cls == "gr8":
        if BYTE_OPCODE.fullmatch(opcode):
            return ("clean", [])
        return ("leaf", f"{opcode}, not known to clear the high byte")
    if opcode in ZERO_EXTENDING_WORD:
        return ("clean", [])
    if opcode == "SUBREG_TO_REG":
        m = SUBREG_TO_REG_ZERO.match(ops)
        return ("any", [m.group("vreg")]) if m else ("leaf", "a SUBREG_TO_REG that does not say its high byte is 0")
    # word instructions whose high byte is 0 when their operands' are (the
    # register that a setcc makes, 1 & ~(SR >> 1), is one)
    m = re.fullmatch(r"(MOV|AND|BIC|BIS|XOR|RRA)16(r[rcimnp]|r)", opcode)
    if m:
        op, form = m.groups()
        imm = immediate(ops, 0 if op == "MOV" else 1) if form in ("ri", "rc") else None
        high = None if imm is None else imm >> 8
        first = regs[:1]  # the operand that is also the destination
        if op == "MOV" and high == 0 or op == "AND" and high == 0 or op == "BIC" and high == 0xFF:
            return ("clean", [])
        if op == "AND":
            return ("all", regs[:2]) if form == "rr" else ("any", first)
        if op in ("BIC", "RRA") and first:
            return ("any", first)
        if op in ("BIS", "XOR") and form == "rr":
            return ("any", regs[:2])
        if op in ("BIS", "XOR") and high == 0:
            return ("any", first)
    return ("leaf", f"{opcode}, not known to clear the high byte")


def dirty_values(function, defs):
    """For each value whose high byte may not be 0, the value it has it from (None at the source) and why."""
    came_from = {}
    users = {}
    need = {}  # for each "all" value, how many of its inputs are still clean
    work = []
    for instr in function.instrs:
        for vreg, cls in instr.defs:
            if vreg is None:
                continue
            mode, what = made_of(instr, cls, function)
            if mode in ("any", "all") and not what:
                mode, what = "leaf", f"{instr.opcode} of nothing that this tool reads"
            if mode == "leaf":
                came_from[vreg] = (None, what)
                work.append(vreg)
                continue
            if mode == "all":
                need[vreg] = len(set(what))
            for v in set(what):
                users.setdefault(v, []).append(vreg)
                if v not in defs and v not in came_from:
                    came_from[v] = (None, "no definition of it in the dump")
                    work.append(v)
    while work:
        v = work.pop()
        for u in users.get(v, []):
            if u in came_from:
                continue
            if u in need:
                need[u] -= 1
                if need[u] > 0:
                    continue
            came_from[u] = (v, "")
            work.append(u)
    return came_from


def read_whole(function):
    """For each word value whose high byte may be read, the value it goes on into (None where read) and how."""
    read = {}
    into = {}
    work = []
    for instr in function.instrs:
        passes_on = (instr.opcode in ("PHI", "COPY")
                     or (LOW_BYTE_FROM_LOW_BYTES.fullmatch(instr.opcode) and not STATUS_READ_AFTER.search(instr.text)))
        target = instr.defs[0][0] if instr.defs and instr.defs[0][0] and instr.defs[0][1] == "gr16" else None
        for vreg, sub in instr.uses():
            if sub == "subreg_8bit" or instr.opcode in LOW_BYTE_READERS:
                continue
            if passes_on and target:
                into.setdefault(target, []).append(vreg)
            elif vreg not in read:
                read[vreg] = (None, instr)
                work.append(vreg)
    while work:
        v = work.pop()
        for u in into.get(v, []):
            if u not in read:
                read[u] = (v, None)
                work.append(u)
    return read


def analyse(function):
    """The findings of one function: each SUBREG_TO_REG 0 of a byte not known to be clean;
    those whose word is read whole, and those whose low byte alone is read."""
    defs = {}
    for instr in function.instrs:
        for vreg, _ in instr.defs:
            if vreg:
                defs[vreg] = instr
    dirty = dirty_values(function, defs)
    read = read_whole(function)
    harmful, harmless = [], []
    for instr in function.instrs:
        if instr.opcode != "SUBREG_TO_REG" or not instr.defs or not instr.defs[0][0]:
            continue
        m = SUBREG_TO_REG_ZERO.match(instr.ops)
        if not m or m.group("cls") not in ("gr8", None) or m.group("vreg") not in dirty:
            continue
        chain = []
        v = m.group("vreg")
        while v is not None:
            v_from, why = dirty[v]
            chain.append((defs.get(v), f"%{v}", why))
            v = v_from
        reader = []
        w = instr.defs[0][0]
        while w in read:
            w, at = read[w]
            if at is not None:
                reader.append(at)
        (harmful if reader else harmless).append(Finding(function.name, instr, chain, reader))
    return harmful, harmless


def byte_callees(ir_lines):
    """The callees whose every call in these IR lines that returns a byte is zeroext."""
    calls = {}
    for line in ir_lines:
        for m in IR_BYTE_CALL.finditer(line):
            name = m.group("callee").strip('"')
            calls[name] = calls.get(name, True) and "zeroext" in m.group("attrs").split()
    return {name for name, zeroext in calls.items() if zeroext}


def parse(dump):
    """The functions of a dump of -print-after=codegenprepare,finalize-isel, with their machine instructions."""
    functions = []
    ir = {}  # the IR lines of each function, by name
    ir_name = None
    function = None
    last_call = ""
    for line in dump.splitlines():
        start = MACHINE_START.match(line)
        if start:
            name = start.group(1)
            function = Function(name, byte_callees(ir.get(name, [])))
            ir_name = None
            last_call = ""
            continue
        if function is None:
            define = IR_DEFINE.match(line)
            if define:
                ir_name = define.group(1).strip('"')
                ir[ir_name] = []
            if ir_name is not None:
                ir[ir_name].append(line)
            continue
        if MACHINE_END.match(line):
            functions.append(function)
            function = None
            continue
        if BLOCK.match(line):
            last_call = ""
            continue
        code, _, location = line.partition(";")
        m = INSTRUCTION.match(code)
        if not m:
            continue
        items = [DEF_ITEM.fullmatch(item.strip()) for item in (m.group("defs") or "").split(",") if item.strip()]
        if not all(items):
            continue
        defs = [(i.group("vreg"), i.group("cls") or "") if i.group("vreg") else (None, i.group("phys")) for i in items]
        instr = Instr(m.group("opcode"), m.group("rest"), location.strip(), defs, after_call=last_call)
        function.instrs.append(instr)
        if CALL.fullmatch(instr.opcode):
            callee = re.match(r"\s*@(\"[^\"]+\"|[\w.$]+)", instr.text)
            last_call = callee.group(1).strip('"') if callee else ""
        elif any(phys in ("r12", "r12b") for vreg, phys in defs if vreg is None):
            last_call = ""  # r12 holds something else from here on
    return functions


def scan(dump):
    """The harmful and the harmless findings in a dump, and the number of functions."""
    harmful, harmless = [], []
    functions = parse(dump)
    for function in functions:
        a, b = analyse(function)
        harmful += a
        harmless += b
    return harmful, harmless, len(functions)


def demangled(names):
    """Each name as c++filt writes it, when it is there."""
    names = sorted(set(names))
    tool = shutil.which("c++filt")
    if not tool or not names:
        return {n: n for n in names}
    out = subprocess.run([tool], input="\n".join(names), capture_output=True, text=True).stdout.splitlines()
    return dict(zip(names, out)) if len(out) == len(names) else {n: n for n in names}


def report(findings, verdict):
    pretty = demangled(f.function for f in findings)
    lines = []
    for f in findings:
        where = f.widening.location or "(no source line)"
        lines.append(f"{where}: in {pretty[f.function]}: {f.widening.shown()}: {verdict}")
        for instr, name, why in f.chain:
            shown = instr.shown() if instr else name
            at = f"  [{instr.location}]" if instr and instr.location and instr.location != f.widening.location else ""
            lines.append(f"    {shown}{at}{'  <- ' + why if why else ''}")
        for instr in f.reader:
            lines.append(f"    read whole by: {instr.shown()}{'  [' + instr.location + ']' if instr.location else ''}")
    return "\n".join(lines)


def fail(message):
    print(f"clang_defect: {message}", file=sys.stderr)
    sys.exit(2)


# the DOS build's options of this compile, in the one file that the build reads
CODEGEN_OPTIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake",
                               "msp430_codegen.options")


def codegen_options(path=CODEGEN_OPTIONS):
    """The words of the options file: its lines but those that begin with #, split as a shell splits them."""
    with open(path) as f:
        return shlex.split(" ".join(line for line in f if not line.startswith("#")))


def compile_dump(clang, module, same_as):
    """The dump of the module's compile for DOS, which must give the assembly in same_as."""
    command = shlex.split(clang) + ["--target=msp430", *codegen_options(), "-S", os.path.abspath(module), "-o", "-",
                                    "-mllvm", "-print-after=codegenprepare,finalize-isel"]
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        fail(f"{' '.join(command)} failed:\n{done.stderr[-2000:]}")
    if same_as is not None:
        with open(same_as) as f:
            if f.read() != done.stdout:
                fail(f"the compile of {module} does not give {same_as}: the build compiles it otherwise")
    return done.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--clang", default="clang", help="the clang that compiles the module (words, as for a chroot)")
    parser.add_argument("--same-as", help="the build's assembly of the module, which the compile must give again")
    parser.add_argument("--harmless", action="store_true", help="the harmless widenings listed too")
    parser.add_argument("file", help="a module (.bc, .ll) or a dump of -print-after=codegenprepare,finalize-isel")
    args = parser.parse_args()
    try:
        if args.file.endswith((".bc", ".ll")):
            dump = compile_dump(args.clang, args.file, args.same_as)
        else:
            with open(args.file) as f:
                dump = f.read()
    except OSError as e:
        fail(str(e))
    harmful, harmless, functions = scan(dump)
    if functions == 0:
        fail(f"no machine code of a function in {args.file}: nothing to tell")
    if harmful:
        print(report(harmful, "widened as if its high byte were 0, but"))
    if harmless and args.harmless:
        print(report(harmless, "harmless: its high byte may not be 0, but only its low byte is read"))
    print(f"clang_defect: {len(harmful)} byte(s) widened with a high byte that may not be 0 and read whole,"
          f" {len(harmless)} harmless, in {functions} functions of {args.file}")
    return 1 if harmful else 0


if __name__ == "__main__":
    sys.exit(main())
