#!/usr/bin/env python3
"""msp430-to-8086: translates the MSP430 assembly that clang writes
(--target=msp430) into 8086 assembly for GNU as (.code16, .arch i8086).

    msp430_to_8086.py IN.s -o OUT.s

Whatever it cannot translate with certainty stops it with an error that
names the line; it never guesses. README.md gives the register map and the
rules for the status bits.
"""

import argparse
import os
import re
import sys
from dataclasses import dataclass

from isa import COUNTS, HERE, PC, SP, Instruction, Jump, TranslateError, number_value, parse_instruction
import alloc
import bits
import externals
import flags as F
import isa
import rules
import x86

LABEL = re.compile(r"^\s*([A-Za-z_.$][\w.$]*):")
SYMBOL = re.compile(r"[A-Za-z_.$][\w.$]*")

# Directives passed on to GNU as unchanged: they mean the same to the 8086's
# assembler. Data directives name symbols that may be code labels.
PASSED = {".globl", ".global", ".weak", ".hidden", ".local", ".type", ".size", ".p2align", ".balign",
          ".byte", ".short", ".word", ".long", ".quad", ".ascii", ".asciz", ".string", ".zero",
          ".space", ".comm", ".lcomm", ".set", ".equ", ".file", ".loc", ".ident", ".text", ".data",
          ".bss", ".section"}
DATA = {".byte", ".short", ".word", ".long", ".quad", ".set", ".equ"}
GLOBAL = {".globl", ".global", ".weak"}
# LLVM's own notes and call-frame information, which describe MSP430 code
DROPPED = {".addrsig", ".addrsig_sym", ".cfi_sections", ".cfi_startproc", ".cfi_endproc",
           ".cfi_def_cfa_offset", ".cfi_offset", ".cfi_def_cfa", ".cfi_def_cfa_register",
           ".cfi_adjust_cfa_offset", ".cfi_restore", ".cfi_remember_state", ".cfi_restore_state"}

# The callee-saved registers, which a function's prologue pushes and its epilogue pops.
CALLEE_SAVED = range(4, 11)


def strip_comment(text):
    """The line without its ; comment (a ; inside a string stays)."""
    quoted = False
    i = 0
    while i < len(text):
        ch = text[i]
        if quoted and ch == "\\":
            i += 2                 # whatever is escaped, a quote or a backslash, is no quote
            continue
        if ch == '"':
            quoted = not quoted
        elif ch == ";" and not quoted:
            return text[:i]
        i += 1
    return text


FILE_ENTRY = re.compile(r'^(\d+)\s+"([^"]*)"(?:\s+"([^"]*)")?(?:\s+md5\s+0x[0-9a-fA-F]+)?$')


def file_directive(number, rest):
    """.file N "dir" "name" [md5 ...], which GNU as takes only for DWARF 5,
    as .file N "dir/name"; the plain .file "name" as it is."""
    if rest.startswith('"'):
        return f".file {rest}"
    match = FILE_ENTRY.match(rest)
    if not match:
        raise TranslateError(number, f".file not understood: {rest}")
    entry, first, second = match.groups()
    path = first if second is None else (second if second.startswith("/") else f"{first}/{second}")
    return f'.file {entry} "{path}"'


class Group:
    """A run of pushes or pops of callee-saved registers (and the ret after
    pops), done by one shared routine when that is smaller."""

    def __init__(self, kind, regs, ret, line, text):
        self.kind, self.regs, self.ret, self.line, self.text = kind, regs, ret, line, text

    @property
    def name(self):
        names = "_".join(f"r{reg}" for reg in self.regs)
        return f"__msp_{self.kind}_{names}{'_ret' if self.ret else ''}"

    def inline_size(self):
        return sum(1 if x86.home_of(reg)[0] == "reg" else 4 for reg in self.regs) + (1 if self.ret else 0)


class Translator:
    def __init__(self):
        self.labels = 0
        self.helpers = set()

    def new_label(self):
        self.labels += 1
        return f".Lx86_{self.labels}"

    def use_helper(self, name):
        self.helpers.add(name)


@dataclass
class Label:
    name: str
    line: int
    code: bool            # defined in a code section


@dataclass
class Directive:
    text: str             # as it is written out
    name: str             # .short, .section, ...
    line: int
    code: bool            # in a code section

    @property
    def args(self):
        """The arguments, apart at commas: those of the directives that name symbols quote none."""
        return [part.strip() for part in self.text[len(self.name):].split(",") if part.strip()]


@dataclass
class Statement:
    node: object          # Instruction, Jump or Group
    line: int


def parse(text):
    """The lines as items: Label, Directive and Statement records."""
    items = []
    section_is_code = True
    dropping = False
    for number, raw in enumerate(text.splitlines(), 1):
        line = strip_comment(raw).strip()
        while True:
            match = LABEL.match(line)
            if not match:
                break
            if not dropping:
                items.append(Label(match.group(1), number, section_is_code))
            line = line[match.end():].strip()
        if not line:
            continue
        if line.startswith("."):
            name = line.split(None, 1)[0].rstrip(",")
            rest = line[len(name):].strip()
            if name in (".section", ".text", ".data", ".bss"):
                section = rest.split(",")[0].strip().strip('"') if name == ".section" else name
                dropping = section.startswith(".debug_")
                flags = re.search(r',\s*"([^"]*)"', rest)
                section_is_code = section == ".text" or section.startswith(".text.") or \
                    bool(flags and "x" in flags.group(1))
            if dropping or name in DROPPED:
                continue
            if name not in PASSED:
                raise TranslateError(number, f"directive not known: {name}")
            if name == ".file":
                line = file_directive(number, rest)
            items.append(Directive(line, name, number, section_is_code))
            continue
        if dropping:
            continue
        if not section_is_code:
            raise TranslateError(number, "an instruction outside a code section")
        mnemonic, _, operands = line.partition(" ")
        mnemonic, _, tab_operands = mnemonic.partition("\t")
        operands = (tab_operands + " " + operands).strip()
        items.append(Statement(parse_instruction(number, mnemonic, operands), number))
    return items


TERM = re.compile(r"([-+]?)\s*(0x[0-9a-fA-F]+|[0-9]+|[A-Za-z_.$][\w.$]*)")


def code_bytes_counted(expr, code_labels, in_code):
    """Why an expression's value depends on how many bytes the MSP430 code
    takes, or None: the 8086 code between two places differs in length."""
    terms = TERM.findall(expr)
    here = next((name for _, name in terms if name in HERE), None)
    if in_code and here:
        return f"{here} is an address in the MSP430 code"
    code = [(sign, name) for sign, name in terms if name in code_labels]
    if not code:
        return None
    if len(code) > 1:
        return f"the distance between the code labels {code[0][1]} and {code[1][1]}"
    symbols = [(sign, name) for sign, name in terms if not name[0].isdigit()]
    numbers = sum(-int(name, 0) if sign == "-" else int(name, 0) for sign, name in terms if name[0].isdigit())
    if len(symbols) == 1 and symbols[0][0] != "-" and numbers == 0:
        return None                # the label alone
    return f"an offset from the code label {code[0][1]}"


def refuse_counted_code_bytes(items):
    """Refuses every operand and data word that counts MSP430 code bytes; the
    code labels are known only once the whole file is read."""
    code_labels = {item.name for item in items if isinstance(item, Label) and item.code}
    # a symbol set to a code label is one too
    aliases = [item.args for item in items if isinstance(item, Directive) and item.name in (".set", ".equ")]
    while True:
        more = {args[0] for args in aliases if len(args) == 2 and args[1] in code_labels} - code_labels
        if not more:
            break
        code_labels |= more
    for item in items:
        if isinstance(item, Directive) and item.name in DATA:
            for value in item.args[1:] if item.name in (".set", ".equ") else item.args:
                why = code_bytes_counted(value, code_labels, item.code)
                if why:
                    raise TranslateError(item.line, f"{item.text} {COUNTS}: {why}")
        elif isinstance(item, Statement) and isinstance(item.node, Instruction):
            for operand in (item.node.src, item.node.dst):
                if operand is None or operand.expr is None:
                    continue
                why = code_bytes_counted(operand.expr, code_labels, True)
                if why:
                    raise TranslateError(item.line, f"{operand.text} {COUNTS}: {why}")
                if operand.mode != "immediate" and any(name in code_labels for _, name in TERM.findall(operand.expr)):
                    raise TranslateError(item.line, f"{operand.text} reads the MSP430 code as data")


# the data directives whose every argument takes a known number of bytes
DATA_SIZE = {".byte": 1, ".short": 2, ".word": 2, ".long": 4, ".quad": 8}


def label_parities(items):
    """Each label whose address is known to be even (0) or odd (1): the
    location counter is even after an alignment to 2 or more, and moves on by
    the bytes of the data laid down since; so are words of .comm and .lcomm
    aligned so."""
    parity_of, parity = {}, None
    for item in items:
        if isinstance(item, Label):
            if parity is not None:
                parity_of[item.name] = parity
        elif isinstance(item, Statement):
            parity = None
        elif item.name in (".p2align", ".balign"):
            value = number_value(item.args[0]) if item.args else None
            # .balign takes a power of two, as .comm does
            even = value is not None and (value >= 1 if item.name == ".p2align" else value >= 2)
            parity = 0 if even else None
        elif item.name in (".comm", ".lcomm"):
            alignment = number_value(item.args[2]) if len(item.args) == 3 else None
            if alignment is not None and alignment >= 2:
                parity_of[item.args[0]] = 0
        elif item.name in DATA_SIZE:
            if parity is not None:
                parity = (parity + DATA_SIZE[item.name] * len(item.args)) % 2
        elif item.name in (".zero", ".space"):
            size = number_value(item.args[0]) if len(item.args) == 1 else None
            parity = None if parity is None or size is None else (parity + size) % 2
        elif item.name in (".ascii", ".asciz", ".string", ".section", ".text", ".data", ".bss"):
            parity = None
    return parity_of


def refuse_odd_words(items):
    """Refuses a word read or written at an address known to be odd (a number,
    or a label of known parity with an offset): the MSP430 takes the word at
    the even address below it, the 8086 the one at that address."""
    parity_of = label_parities(items)
    for item in items:
        if not (isinstance(item, Statement) and isinstance(item.node, Instruction)) or item.node.byte:
            continue
        for operand in (item.node.src, item.node.dst):
            if operand is None or operand.mode not in ("absolute", "symbolic"):
                continue
            terms = TERM.findall(operand.expr)
            symbols = [(sign, name) for sign, name in terms if not name[0].isdigit()]
            offset = sum(-int(name, 0) if sign == "-" else int(name, 0) for sign, name in terms if name[0].isdigit())
            if not symbols:
                parity = offset % 2
            elif len(symbols) == 1 and symbols[0][1] in parity_of:
                parity = (parity_of[symbols[0][1]] + offset) % 2
            else:
                parity = None      # where the symbol lies is not known here
            if parity == 1:
                raise TranslateError(item.line, f"{operand.text} is a word at an odd address, which the MSP430 "
                                     "takes as the word at the even address below and the 8086 does not")


def is_push(node):
    return isinstance(node, Instruction) and node.op == "push" and not node.byte and \
        node.src.mode == "reg" and node.src.reg in CALLEE_SAVED


def is_pop(node):
    return isinstance(node, Instruction) and node.op == "mov" and not node.byte and \
        node.src.mode == "autoinc" and node.src.reg == SP and node.dst.mode == "reg" and node.dst.reg in CALLEE_SAVED


def is_ret(node):
    return isinstance(node, Instruction) and node.op == "mov" and node.src.mode == "autoinc" and \
        node.src.reg == SP and node.dst.mode == "reg" and node.dst.reg == PC and not node.byte


def group_saves(items):
    """Runs of two or more pushes, or pops, of callee-saved registers become Groups."""
    def node(j):
        return items[j].node if j < len(items) and isinstance(items[j], Statement) else None

    out = []
    i = 0
    while i < len(items):
        first = node(i)
        if first is not None and (is_push(first) or is_pop(first)):
            test = is_push if is_push(first) else is_pop
            j = i
            while node(j) is not None and test(node(j)):
                j += 1
            if j - i >= 2:
                nodes = [node(k) for k in range(i, j)]
                regs = [n.src.reg if test is is_push else n.dst.reg for n in nodes]
                ret = test is is_pop and node(j) is not None and is_ret(node(j))
                text = "; ".join(n.text for n in nodes)
                if ret:
                    text += "; " + node(j).text
                    j += 1
                line = items[i].line
                out.append(Statement(Group("push" if test is is_push else "pop", regs, ret, line, text), line))
                i = j
                continue
        out.append(items[i])
        i += 1
    return out


def choose_shared(items):
    """Which groups are done by a shared routine: where the calls and the
    routine together take fewer bytes than the instructions inline."""
    uses = {}
    for item in items:
        if isinstance(item, Statement) and isinstance(item.node, Group):
            uses.setdefault(item.node.name, []).append(item.node)
    shared = set()
    for name, groups in uses.items():
        inline = groups[0].inline_size()
        routine = inline + (0 if groups[0].ret else 3)
        if len(groups) * 3 + routine < len(groups) * inline:
            shared.add(name)
    return shared


def translate_group(translator, group, state, live_out, shared):
    # pushes and pops change no status bit, nor do the routines that do them; BP's copy
    # of a register is not taken in (None), since a pop may write that register
    code = x86.Code(translator, group, state, live_out, None)
    if group.name in shared:
        translator.use_helper(group.name)
        code.emit(f"{'jmp' if group.ret else 'call'} {group.name}")
    else:
        for line in group_body(group):
            code.emit(line)
    return code


def group_body(group):
    """The group's own instructions, inline."""
    lines = []
    for reg in group.regs:
        lines.append(f"{group.kind} {x86.home_loc(reg).word()}")
    if group.ret:
        lines.append("ret")
    return lines


def group_routine(group):
    """The shared routine of a group: the return address is moved aside first."""
    body = group_body(group)
    if group.ret:
        return body
    return ["pop %ax"] + body + ["jmp *%ax"]


class Program:
    """The code of one file as nodes, with the control flow between them."""

    def __init__(self, items):
        self.items = items
        self.nodes = []          # Instruction, Jump or Group
        self.item_of = []        # the index in items of each node
        self.label_node = {}
        self.entries = set()
        self.labelled = set()
        self.section_start = set()
        taken = set()
        self.references = {}     # symbol -> how many operands and data words name it
        pending = []
        globals_ = set()
        first_in_section = True
        for index, item in enumerate(items):
            if isinstance(item, Label):
                pending.append(item.name)
            elif isinstance(item, Directive):
                if item.name in (".section", ".text", ".data", ".bss"):
                    first_in_section = True
                    for name in pending:
                        self.label_node[name] = None
                    pending = []
                if item.name in DATA:
                    self.refer(taken, [name for arg in item.args for name in SYMBOL.findall(arg)])
                if item.name in GLOBAL:
                    globals_.update(item.args)
            else:
                node = item.node
                number = len(self.nodes)
                for name in pending:
                    self.label_node[name] = number
                if pending:
                    self.labelled.add(number)
                pending = []
                if first_in_section:
                    self.section_start.add(number)
                    first_in_section = False
                self.nodes.append(node)
                self.item_of.append(index)
                if isinstance(node, Instruction):
                    for operand in (node.src, node.dst):
                        if operand is not None and operand.expr:
                            self.refer(taken, SYMBOL.findall(operand.expr))
        for name in pending:
            self.label_node[name] = None
        self.globals = globals_
        for name in taken | globals_:
            if self.label_node.get(name) is not None:
                self.entries.add(self.label_node[name])
        self.entries |= self.section_start
        self.succ = [self.successors(i) for i in range(len(self.nodes))]
        self.pred = [[] for _ in self.nodes]
        for i, targets in enumerate(self.succ):
            for j in targets:
                self.pred[j].append(i)

    def refer(self, taken, names):
        taken.update(names)
        for name in names:
            self.references[name] = self.references.get(name, 0) + 1

    def falls_through(self, i):
        return i + 1 < len(self.nodes) and (i + 1) not in self.section_start

    def successors(self, i):
        node = self.nodes[i]
        nxt = [i + 1] if self.falls_through(i) else []
        if isinstance(node, Jump):
            if node.target not in self.label_node or self.label_node[node.target] is None:
                raise TranslateError(node.line, f"jump to {node.target}, which is not code in this file")
            target = self.label_node[node.target]
            return [target] if node.op == "jmp" else sorted({target, *nxt})
        if isinstance(node, Group):
            return [] if node.ret else nxt
        if node.op == "reti" or node.dst is not None and node.dst.mode == "reg" and node.dst.reg == PC:
            return []
        return nxt

    def liveness(self, sr_bits=None):
        """The status bits read after each node before they are set again; sr_bits: the bits of
        each read of SR that count, where bits.py has found them."""
        n = len(self.nodes)
        live_in = [frozenset()] * n
        live_out = [frozenset()] * n
        changed = True
        while changed:
            changed = False
            for i in reversed(range(n)):
                out = frozenset().union(*(live_in[j] for j in self.succ[i])) if self.succ[i] else frozenset()
                node = self.nodes[i]
                if isinstance(node, Jump):
                    reads, writes = rules.JUMPS[node.op], frozenset()
                elif isinstance(node, Group):
                    reads, writes = frozenset(), frozenset()
                else:
                    reads, writes = rules.status_effect(node, (sr_bits or {}).get(i))
                new_in = reads | (out - writes)
                if out != live_out[i] or new_in != live_in[i]:
                    live_out[i], live_in[i] = out, new_in
                    changed = True
        return live_out


# The registers whose high byte the liveness of high bytes follows: all but PC, SP, SR and CG
HIGH_REGS = frozenset(range(4, 16))
# the instructions that read their destination register only in its low byte, as word operations
LOW_READERS = {"sxt"}


def high_effect(node):
    """(uses, defs): the registers whose high byte the node reads, and those it writes whole.
    A byte operation reads only the low byte of a register operand and writes it whole."""
    if isinstance(node, Jump):
        return frozenset(), frozenset()
    if isinstance(node, Group):
        return (frozenset(node.regs), frozenset()) if node.kind == "push" else (frozenset(), frozenset(node.regs))
    if node.op == "call":
        return HIGH_REGS, frozenset()       # the routine called may read any register
    uses, defs = set(), set()
    for operand, is_dst in ((node.src, False), (node.dst, True)):
        if operand is None or operand.reg not in HIGH_REGS:
            continue
        if operand.mode != "reg":
            uses.add(operand.reg)            # a base: its whole word
            continue
        if not is_dst:
            if not node.byte:
                uses.add(operand.reg)
            continue
        if node.op != "mov" and not node.byte and node.op not in LOW_READERS:
            uses.add(operand.reg)
        if rules.RULES[node.op].stores:
            defs.add(operand.reg)
    return frozenset(uses), frozenset(defs)


def high_liveness(program):
    """The registers whose high byte is read after each node before the register is written whole:
    all of them where control leaves the code that this file shows (a return, a branch, a call)."""
    n = len(program.nodes)
    effects = [high_effect(node) for node in program.nodes]
    live_in = [frozenset()] * n
    live_out = [HIGH_REGS] * n
    changed = True
    while changed:
        changed = False
        for i in reversed(range(n)):
            out = frozenset().union(*(live_in[j] for j in program.succ[i])) if program.succ[i] else HIGH_REGS
            uses, defs = effects[i]
            new_in = uses | (out - defs)
            if out != live_out[i] or new_in != live_in[i]:
                live_out[i], live_in[i] = out, new_in
                changed = True
    return live_out


def high_zero_after(node, code, zero_in):
    """The registers whose high byte is known to be 0 after a jump or a group."""
    if isinstance(node, Group) and node.kind == "pop":
        return zero_in - frozenset(node.regs)
    return zero_in


def translate_node(translator, node, state, live_out, bp, shared, high=None, sr_bits=None):
    if isinstance(node, Jump):
        code = rules.translate_jump(translator, node, state, bp)
    elif isinstance(node, Group):
        code = translate_group(translator, node, state, live_out, shared)
    else:
        return rules.translate(translator, node, state, live_out, bp, high, sr_bits)
    code.high_zero_out = high_zero_after(node, code, high[1] if high else frozenset())
    return code


def bp_meet(copies):
    """The register that BP holds a copy of on every path into a node, or None."""
    return copies[0] if copies and all(copy == copies[0] for copy in copies) else None


def translate_program(program, translator, shared, returns=None, outside=None):
    """Where the status bits are held before each node, worked out until it
    no longer changes, then the 8086 code of each node."""
    # the bits of each read of SR that count, found with the status bits as if it read all four;
    # then the status bits again, with each read of SR reading only those
    sr_bits = bits.Analysis(program, program.globals, program.references, program.liveness(),
                            returns, outside).sr_demands()
    live_out = program.liveness(sr_bits)
    high_live = high_liveness(program)
    n = len(program.nodes)
    out_state = [None] * n
    out_bp = [None] * n
    out_zero = [frozenset()] * n
    codes = [None] * n

    def high_in(i):
        """(the registers whose high byte is dead after node i, those whose high byte is 0 before it)"""
        dead = HIGH_REGS - high_live[i]
        if i in program.entries:
            return dead, frozenset()
        zero = [out_zero[p] for p in program.pred[i] if out_state[p] is not None]
        return dead, frozenset.intersection(*zero) if zero else frozenset()

    def state_in(i):
        state = dict(F.UNKNOWN) if i in program.entries else None
        for p in program.pred[i]:
            if out_state[p] is not None:
                state = dict(out_state[p]) if state is None else F.meet(state, out_state[p])
        return state

    def bp_in(i):
        # BP's copy survives into a node that every path reaches with the same copy
        if i in program.entries:
            return None
        return bp_meet([out_bp[p] for p in program.pred[i] if out_state[p] is not None])

    changed = True
    while changed:
        changed = False
        for i in range(n):
            state = state_in(i)
            if state is None:
                continue
            node = program.nodes[i]
            try:
                code = translate_node(translator, node, state, live_out[i], bp_in(i), shared, high_in(i),
                                      sr_bits.get(i))
                result, bp, zero = code.state, code.bp, code.high_zero_out
            except TranslateError:
                result, bp, zero = dict(F.UNKNOWN), None, frozenset()
            if result != out_state[i] or bp != out_bp[i] or zero != out_zero[i]:
                out_state[i], out_bp[i], out_zero[i] = result, bp, zero
                changed = True
    for i in range(n):
        state = state_in(i)
        node = program.nodes[i]
        if state is None:
            state = dict(F.UNKNOWN)    # code nothing reaches, translated all the same
        codes[i] = translate_node(translator, node, state, live_out[i], bp_in(i), shared, high_in(i),
                                  sr_bits.get(i))
    reuse_ax_copies(program, codes)
    return codes


def reuse_ax_copies(program, codes):
    """A register in memory read from AX where AX holds it: into a node that only the node before
    it reaches, AX's copy comes along."""
    held = None
    for i, code in enumerate(codes):
        if i in program.entries or program.pred[i] != [i - 1]:
            held = None
        code.lines, held = x86.reuse_ax(code.lines, held)


# The routines of runtime/sr.S, by name: each runs from its label to the next.
ROUTINE = re.compile(r"^(__msp_\w+):$")


def read_routines(path):
    routines = {}
    name = None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            match = ROUTINE.match(line)
            if match:
                name = match.group(1)
                routines[name] = []
            elif name and line.strip() and not line.startswith("//"):
                routines[name].append(line)
    return routines


HELPERS = read_routines(os.path.join(os.path.dirname(os.path.abspath(__file__)), "runtime", "sr.S"))


def code_alignment(item):
    """An alignment in a code section, which the 8086 does not need: it fetches at any
    address, and no word of a code section is read as data (refuse_counted_code_bytes)."""
    return item.code and item.name in (".p2align", ".balign")


def render(items, program, codes, translator, shared):
    out = ["# Translated from MSP430 assembly by msp430_to_8086.py", "\t.code16", "\t.arch i8086", ""]
    node_of_item = {index: i for i, index in enumerate(program.item_of)}
    groups = {}
    for index, item in enumerate(items):
        if isinstance(item, Label):
            out.append(f"{item.name}:")
        elif isinstance(item, Directive):
            if not code_alignment(item):
                out.append("\t" + item.text)
        else:
            node = item.node
            if isinstance(node, Group):
                groups[node.name] = node
            out.append(f"\t# {node.text}")
            out.extend(codes[node_of_item[index]].lines)
    body = "\n".join(out)
    for name in sorted(translator.helpers):
        if name in HELPERS:
            lines = HELPERS[name]
        else:
            lines = ["\t" + line for line in group_routine(groups[name])]
        body += f"\n\n\t.section .text.{name},\"ax\",@progbits\n\t.weak {name}\n\t.type {name},@function\n" \
            f"{name}:\n" + "\n".join(lines) + f"\n\t.size {name}, .-{name}"
    registers = sorted(set(re.findall(r"__msp_r\d+", body)), key=lambda s: int(s[7:]))
    extra = ["", "\t# the MSP430 registers that live in memory, and the translation's own words"]
    for name in registers:
        extra.append(f"\t.comm {name}, 2, 2")
    if x86.TEMP in body:
        extra.append(f"\t.comm {x86.TEMP}, 2, 2")
    if "__msp_sr_mode" in body:
        extra.append("\t.comm __msp_sr_mode, 1, 1")
    extra.append("\t.section .note.GNU-stack,\"\",@progbits")
    return body + "\n" + "\n".join(extra) + "\n"


def allocate_registers(items, outside=None):
    """Each function's values renamed into the registers that cost least (alloc.py)."""
    program = Program(items)
    return alloc.rename_items(items, program, alloc.allocate(program, items, outside).renames, Statement)


def translate_text(text, returns=None, reads=None):
    """The 8086 assembly of a file; returns: for a global routine, the registers that its callers
    outside the file read when it returns ({"dos_main": [12]}); reads: for a routine outside the
    file, the registers it reads ({"port_in": (12,)}); the helpers' are externals.py's."""
    outside = {**(reads or {}), **externals.HELPER_READS}
    items = parse(text)
    refuse_counted_code_bytes(items)
    refuse_odd_words(items)
    items = group_saves(items)
    items = allocate_registers(items, outside)
    shared = choose_shared(items)
    program = Program(items)
    translator = Translator()
    codes = translate_program(program, translator, shared, returns, outside)
    return render(items, program, codes, translator, shared)


def main(argv=None):
    parser = argparse.ArgumentParser(description="MSP430 assembly (clang) to 8086 assembly (GNU as)")
    parser.add_argument("input")
    parser.add_argument("-o", "--output", required=True)
    parser.add_argument("--returns", action="append", default=[], metavar="SYMBOL:rN[,rM...]",
                        help="the registers that the callers outside this file read when the global "
                        "routine SYMBOL returns (its result): no other is live there but r4 to r10")
    parser.add_argument("--reads", action="append", default=[], metavar="SYMBOL:rN[,rM...]",
                        help="the registers that the routine SYMBOL outside this file reads when called")
    parser.add_argument("--declarations", metavar="MODULE.ll",
                        help="the LLVM module (as text) whose declarations give the registers that "
                        "the routines it declares read")
    args = parser.parse_args(argv)
    returns = {}
    for text in args.returns:
        name, _, regs = text.partition(":")
        numbers = [isa.parse_register(reg) for reg in regs.split(",") if reg]
        if not name or None in numbers or any(reg not in range(4, 16) for reg in numbers):
            parser.error(f"--returns {text}: SYMBOL:r12 or SYMBOL:r12,r13, of r4 to r15")
        returns[name] = numbers
    reads = {}
    if args.declarations:
        with open(args.declarations, encoding="utf-8") as f:
            reads = externals.declared_reads(f.read())
    for text in args.reads:
        name, _, regs = text.partition(":")
        numbers = [isa.parse_register(reg) for reg in regs.split(",") if reg]
        if not name or None in numbers or any(reg not in range(4, 16) for reg in numbers):
            parser.error(f"--reads {text}: SYMBOL:r12 or SYMBOL:r12,r13, of r4 to r15")
        reads[name] = tuple(numbers)
    with open(args.input, encoding="utf-8") as f:
        text = f.read()
    try:
        result = translate_text(text, returns, reads)
    except TranslateError as error:
        print(f"{args.input}:{error.line}: error: {error.message}", file=sys.stderr)
        return 1
    except AssertionError as error:
        print(f"{args.input}: internal error of the translator: {error}", file=sys.stderr)
        return 2
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main())
