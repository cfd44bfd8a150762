"""The translator's own register allocation: inside each function, every
value an MSP430 register holds (a web: the definitions and uses that reach
each other) may be given another register's name, so that the values used
most live in the 8086 registers of x86.HOME and fewer in memory words.

It renames the MSP430 code before it is translated, so that the rest of the
translator sees only registers and their one home each. What it keeps:
- the calling convention, as fixed webs that keep their own register: the
  values at a function's entry, the arguments and results of every call
  (what a callee of this file reads at its entry, any register but those
  a return hands back and those that the run of pushes it starts with
  saves where frame() proves that nothing but their restores at its exits
  reads their slots, and what its callers read after it; those a routine
  outside reads where externals.py knows them; r12 to r15 otherwise, r8 to r15 into the
  MSP430_BUILTIN helpers and through a pointer), the registers a call changes (r11 to
  r15, and the saved ones that a callee of this file may hand back changed:
  those it or its callees write, but the ones its proven saves restore),
  what a return or a tail branch hands back (r4 to r10 and the results),
  and the pushes and pops of saved registers;
- the meaning inside the function: two webs that are live at once never
  share a register.
A function is left as it is when the analysis cannot follow it: no
`.type name,@function` label, code that another entry reaches too, an
indirect branch, `reti`, an `@Rn+` call operand, or no coloring cheaper
than its own.
"""

import re
from dataclasses import dataclass, replace

from isa import PC, SP, Instruction, Jump
from x86 import BASES, BYTE_HALF, home_of

SYMBOL = re.compile(r"[A-Za-z_.$][\w.$]*")
REGS = tuple(range(4, 16))
ARGS = (12, 13, 14, 15)
CLOBBERED = (11, 12, 13, 14, 15)
# the helpers that LLVM calls in its MSP430_BUILTIN convention take r8 to r11 as well
BUILTIN_ARGS = tuple(range(8, 16))
BUILTINS = {"__mspabi_mpyll", "__mspabi_divull", "__mspabi_remull", "__mspabi_divlli", "__mspabi_remlli",
            "__mspabi_addd", "__mspabi_subd", "__mspabi_mpyd", "__mspabi_divd", "__mspabi_cmpd"}


def builtin(symbol):
    """Whether a call by name is in the MSP430_BUILTIN convention. A call through a pointer may be
    too: clang's never is, but hand-written code may call the helpers so (tests/translator/arith)."""
    return symbol in BUILTINS or symbol.startswith("__mspabi_mpyll")


def mask(regs):
    return sum(1 << r for r in regs)


# each bit mask of r4 to r15 as the set of its registers
REGS_OF = {m << 4: frozenset(r for r in REGS if m << 4 >> r & 1) for m in range(1 << len(REGS))}


def backward(nodes, succ, pred, uses, keep):
    """A backward liveness over the nodes by a worklist, on bit masks: (live in, live out) of each,
    live in being what the node uses and what is live out of it that it keeps."""
    live_in = dict.fromkeys(nodes, 0)
    live_out = dict.fromkeys(nodes, 0)
    work = list(nodes)
    queued = set(nodes)
    while work:
        i = work.pop()
        queued.discard(i)
        out = 0
        for j in succ[i]:
            out |= live_in.get(j, 0)
        live_out[i] = out
        new = uses[i] | (out & keep[i])
        if new != live_in[i]:
            live_in[i] = new
            for p in pred[i]:
                if p in live_in and p not in queued:
                    queued.add(p)
                    work.append(p)
    return live_in, live_out


class Refused(Exception):
    """A function the analysis cannot follow: it keeps its registers."""


class Access:
    """The registers one node reads and writes, and which of them keep their own register."""

    def __init__(self):
        self.uses, self.defs = set(), set()
        self.fixed_uses, self.fixed_defs = set(), set()
        self.kinds = []               # (reg, how) for the cost: "word", "byte", "base", "step"
        self.exit = False             # a return or a tail branch
        self.kept = set()             # the saved registers it reads only to hand them back
        self.move = None              # (src, dst) of a word move between registers


def operand_access(acc, operand, byte, role):
    """role: "read", "write", "both" (a register operand); a memory operand reads its base."""
    if operand is None or operand.reg not in REGS:
        return
    reg = operand.reg
    if operand.mode == "reg":
        if role in ("read", "both"):
            acc.uses.add(reg)
        if role in ("write", "both"):
            acc.defs.add(reg)
        acc.kinds.append((reg, "byte" if byte else "word"))
    elif operand.mode in ("indexed", "indirect", "autoinc"):
        acc.uses.add(reg)
        acc.kinds.append((reg, "base"))
        if operand.mode == "autoinc":
            acc.defs.add(reg)
            acc.kinds.append((reg, "step"))


class Context:
    """What a function's nodes read and write at its calls and exits: local_code, the labels of this
    file's code that are no function's entry (which a call or branch must not name); args, the
    registers each function of this file reads at its entry; results, those its callers read after
    it returns (both all four where not known)."""

    def __init__(self, local_code, args, results, outside=None):
        self.local_code, self.args, self.results = local_code, args, results
        self.outside = outside or {}     # a routine outside the file: the registers it reads (externals.py)
        self.changes = {}             # function of this file: the saved registers it may not hand back

    def changes_of(self, src):
        return self.changes.get(src.symbol, set()) if src.mode == "immediate" else set()

    def args_of(self, src):
        if src.mode != "immediate" or builtin(src.symbol):
            return set(BUILTIN_ARGS)
        if src.symbol in self.args:
            return set(self.args[src.symbol])
        return set(self.outside.get(src.symbol, ARGS))


SAVED = set(range(4, 11))


def access(node, ctx, function):
    """The Access of a node (Instruction, Jump or a group of pushes or pops) of a function."""
    acc = Access()
    if isinstance(node, Jump):
        return acc
    handed_back = SAVED | set(ctx.results.get(function, ARGS))
    if not isinstance(node, Instruction):           # a Group: its registers keep their homes
        regs = {r for r in node.regs if r in REGS}
        if node.kind == "push":
            acc.uses |= regs
            acc.fixed_uses |= regs
        else:
            acc.defs |= regs
            acc.fixed_defs |= regs
        if node.ret:
            # the return reads what the pops left: its other registers are read from before them
            acc.exit = True
            acc.uses |= handed_back - regs
            acc.fixed_uses |= handed_back - regs
            acc.kept = SAVED - regs
        return acc
    op, src, dst = node.op, node.src, node.dst
    if op == "reti":
        raise Refused("reti")
    if op == "call":
        if src.mode == "autoinc":
            raise Refused("a call through @Rn+")
        if src.mode == "immediate" and src.symbol in ctx.local_code:
            raise Refused(f"a call to {src.symbol}, which is no function")
        operand_access(acc, src, False, "read")
        args = ctx.args_of(src)
        acc.uses |= args
        acc.fixed_uses |= args
        acc.defs |= set(CLOBBERED) | ctx.changes_of(src)
        acc.fixed_defs |= set(CLOBBERED) | ctx.changes_of(src)
        return acc
    if dst is not None and dst.mode == "reg" and dst.reg == PC:
        if src.mode == "immediate" and src.symbol in ctx.local_code:
            raise Refused(f"a branch to {src.symbol}, which is no function")
        if src.mode == "autoinc" and src.reg == SP:
            acc.uses |= handed_back
            acc.kept = set(SAVED)
        elif src.mode == "immediate":
            # a tail call: the callee's arguments, and what this function hands back
            acc.uses |= handed_back | ctx.args_of(src) | ({11} if builtin(src.symbol) else set())
            acc.kept = SAVED - ctx.args_of(src)
        else:
            raise Refused("an indirect branch")
        acc.exit = True
        acc.fixed_uses |= acc.uses
        return acc
    operand_access(acc, src, node.byte, "read")
    if op in ("cmp", "bit"):
        role = "read"
    elif op == "mov":
        role = "write"
    elif op == "push":
        role = None
    else:
        role = "both"
    if role:
        operand_access(acc, dst, node.byte, role)
    if op == "mov" and not node.byte and src.mode == "reg" and dst.mode == "reg" \
            and src.reg in REGS and dst.reg in REGS:
        acc.move = (src.reg, dst.reg)
    return acc


# the keys of the values: a register's at the entry (r), its definition at node i, and what is live into node i
def DEF(i, r):
    return (i + 1) * 16 + r


def IN(i, r):
    return -DEF(i, r)


class UnionFind:
    def __init__(self):
        self.parent = {}

    def find(self, x):
        parent = self.parent
        root = parent.setdefault(x, x)
        if root == x:
            return x
        while parent[root] != root:
            root = parent[root]
        while parent[x] != root:
            parent[x], x = root, parent[x]
        return root

    def union(self, a, b):
        a, b = self.find(a), self.find(b)
        if a != b:
            self.parent[b] = a


def regions(program, function_entries):
    """Each function entry's nodes, for the functions whose nodes no other entry reaches."""
    reached = {}
    for entry in program.entries | set(function_entries):
        seen, todo = {entry}, [entry]
        while todo:
            i = todo.pop()
            for j in program.succ[i]:
                if j not in seen:
                    seen.add(j)
                    todo.append(j)
        reached[entry] = seen
    owners = {}
    for entry, nodes in reached.items():
        for i in nodes:
            owners.setdefault(i, set()).add(entry)
    return {entry: sorted(reached[entry]) for entry in function_entries
            if all(owners[i] == {entry} for i in reached[entry])}


# the bytes an operand costs more than in the best home, by how it names the register and where it lives
def occurrence_cost(how, color):
    kind, where = home_of(color)
    if kind == "mem":
        return {"word": 2, "byte": 2, "base": 4, "step": 3}[how]
    if how == "byte":
        return 0 if where in BYTE_HALF else 3
    if how == "base":
        return 0 if where in BASES else 2
    return 0


MOVE_SAVED = 3       # a word move between two registers that share a home is dropped


class Function:
    """The webs of one function, the webs that interfere, and a coloring."""

    def __init__(self, program, name, entry, nodes, ctx):
        self.program, self.name, self.entry, self.nodes = program, name, entry, nodes
        self.callees = {call_target(program.nodes[i])[1] for i in nodes if call_target(program.nodes[i])}
        self.saves = self.prologue_saves()
        self.frame = frame(program, nodes, entry, self.saves)
        self.analyse(ctx)

    def prologue_saves(self):
        """The nodes of the run of pushes of saved registers that the function starts with."""
        nodes, run, i = self.program.nodes, set(), self.entry
        while True:
            node = nodes[i]
            single = isinstance(node, Instruction) and node.op == "push" and not node.byte \
                and node.src.mode == "reg" and node.src.reg in SAVED
            if not (single or not isinstance(node, (Instruction, Jump)) and node.kind == "push"):
                return run
            run.add(i)
            if self.program.succ[i] != [i + 1] or i + 1 in self.program.labelled:
                return run
            i += 1

    def analyse(self, ctx):
        """The accesses and the liveness, with what is known of the calls and the callers (which
        only the calls, returns and tail branches depend on)."""
        if not hasattr(self, "acc"):
            self.acc = {i: access(self.program.nodes[i], ctx, self.name) for i in self.nodes}
            self.calling = [i for i in self.nodes if self.acc[i].exit or call_target(self.program.nodes[i])
                            or getattr(self.program.nodes[i], "op", None) == "call"]
        else:
            for i in self.calling:
                self.acc[i] = access(self.program.nodes[i], ctx, self.name)
        self.liveness()

    def keep_saves(self):
        """Its starting pushes read the caller's registers only to hand them back: proven private."""
        for i in self.saves:
            self.acc[i].kept = set(self.acc[i].uses)

    def liveness(self):
        """The registers live into and out of each node, as sets (on bit masks)."""
        uses = {i: mask(self.acc[i].uses) for i in self.nodes}
        keep = {i: ~mask(self.acc[i].defs) for i in self.nodes}
        live_in, live_out = backward(self.nodes, self.program.succ, self.program.pred, uses, keep)
        self.live_in = {i: REGS_OF[m] for i, m in live_in.items()}
        self.live_out = {i: REGS_OF[m] for i, m in live_out.items()}
        self.reads = self.entry_reads(uses, keep)

    def entry_reads(self, uses, keep):
        """The registers whose values at the entry the function reads, but to hand them back."""
        reads = {i: uses[i] & ~mask(self.acc[i].kept) for i in self.nodes}
        live_in, _ = backward(self.nodes, self.program.succ, self.program.pred, reads, keep)
        return REGS_OF[live_in[self.entry]]

    def build(self):
        """The webs: each value live into a node is one with what reaches it along each edge."""
        uf = UnionFind()
        self.uf = uf
        inset = set(self.nodes)
        for r in REGS:
            uf.find(r)
        for i in self.nodes:
            a = self.acc[i]
            for r in a.defs:
                uf.find(DEF(i, r))
            for r in self.live_in[i]:
                here = IN(i, r)
                uf.find(here)
                if i == self.entry:
                    uf.union(r, here)
                for p in self.program.pred[i]:
                    if p in inset:
                        uf.union(DEF(p, r) if r in self.acc[p].defs else IN(p, r), here)
            for r in a.uses & a.defs:
                # a register read and written in one node is one value: its operand is named once
                if not (r in a.fixed_uses or r in a.fixed_defs):
                    uf.union(IN(i, r), DEF(i, r))
        self.fixed = {}             # web: its own register
        for r in REGS:
            self.fixed[uf.find(r)] = r
        for i in self.nodes:
            a = self.acc[i]
            for r in a.fixed_defs:
                self.fixed[uf.find(DEF(i, r))] = r
            for r in a.fixed_uses:
                self.fixed[uf.find(IN(i, r))] = r
        self.reg_of, self.first = {}, {}
        for key in list(uf.parent):
            w = uf.find(key)
            self.reg_of[w] = abs(key) % 16
            # the web's first definition in the code, which orders webs of equal cost
            if key >= 0:
                self.first[w] = min(self.first.get(w, key), key)
        # interference: a definition with every other web live after it, and the definitions of one node
        self.edges = {w: set() for w in self.reg_of}
        for i in self.nodes:
            a = self.acc[i]
            here = {uf.find(DEF(i, r)) for r in a.defs}
            if not here:
                continue
            live = {self.web_out(i, q) for q in self.live_out[i]}
            for w in here:
                for v in (live | here) - {w}:
                    self.edges[w].add(v)
                    self.edges[v].add(w)

    def web_out(self, i, r):
        """The web of register r live out of node i."""
        return self.uf.find(DEF(i, r) if r in self.acc[i].defs else IN(i, r))

    def web_at(self, i, r):
        """The web of register r that node i names."""
        a = self.acc[i]
        if r in a.defs and r not in a.uses:
            return self.uf.find(DEF(i, r))
        return self.uf.find(IN(i, r))

    def costs(self):
        """Each web's occurrences, and the moves between webs."""
        occ = {w: [] for w in self.reg_of}
        moves = []
        for i in self.nodes:
            a = self.acc[i]
            for r, how in a.kinds:
                occ[self.web_at(i, r)].append(how)
            if a.move:
                s, d = a.move
                moves.append((self.web_at(i, s), self.uf.find(DEF(i, d))))
        return occ, moves

    def color(self):
        """A color (register) for every web: the fixed ones their own, the others by cost."""
        occ, moves = self.costs()
        partners = {w: [] for w in self.reg_of}
        for s, d in moves:
            if s != d:
                partners[s].append(d)
                partners[d].append(s)

        table = {}

        def named(w, c):
            """What the web's occurrences cost in c's home."""
            key = (tuple(sorted(occ[w])), c)
            if key not in table:
                table[key] = sum(occurrence_cost(how, c) for how in occ[w])
            return table[key]

        def cost(w, c, colors):
            return named(w, c) - MOVE_SAVED * sum(1 for p in partners[w] if colors.get(p) == c)

        colors = dict(self.fixed)
        free = [w for w in self.reg_of if w not in self.fixed]
        free.sort(key=lambda w: (-max(named(w, c) for c in REGS),
                                 -len(occ[w]), self.first.get(w, DEF(len(self.program.nodes), 0))))
        for w in free:
            taken = {colors[v] for v in self.edges[w] if v in colors}
            options = [c for c in REGS if c not in taken]
            if not options:
                raise Refused("no register left for a value")
            own = self.reg_of[w]
            colors[w] = min(options, key=lambda c: (cost(w, c, colors), c != own, c))
        identity = {w: self.reg_of[w] for w in self.reg_of}
        total = sum(cost(w, colors[w], colors) for w in self.reg_of)
        if total >= sum(cost(w, identity[w], identity) for w in self.reg_of):
            return None
        return colors

    def renames(self, colors):
        """node: {register: its new name}, for the nodes that change."""
        out = {}
        for i in self.nodes:
            a = self.acc[i]
            names = {}
            for r in a.uses | a.defs:
                c = colors[self.web_at(i, r)]
                if c != r:
                    names[r] = c
            if names:
                out[i] = names
        return out


def renamed_operand(operand, names):
    if operand is None or operand.reg not in names or operand.mode not in ("reg", "indexed", "indirect", "autoinc"):
        return operand
    reg = names[operand.reg]
    text = {"reg": f"r{reg}", "indexed": f"{operand.expr}(r{reg})", "indirect": f"@r{reg}",
            "autoinc": f"@r{reg}+"}[operand.mode]
    return replace(operand, reg=reg, text=text)


def renamed(insn, names):
    src, dst = renamed_operand(insn.src, names), renamed_operand(insn.dst, names)
    return Instruction(insn.op, insn.byte, src, dst, insn.line,
                       f"{insn.text}  (as " + ", ".join(f"r{r} r{names[r]}" for r in sorted(names)) + ")")


def function_names(directives):
    """The symbols that `.type name,@function` declares."""
    names = set()
    for item in directives:
        if item.name == ".type":
            args = item.args
            if len(args) == 2 and args[1] in ("@function", "%function"):
                names.add(args[0])
    return names


def referenced(program, items):
    """The symbols named anywhere but as the target of a call or a tail branch: a function named so
    may be called from elsewhere, whose reading of its results is not known."""
    names = set()
    for item in items:
        if hasattr(item, "args") and item.name in (".globl", ".global", ".weak", ".byte", ".short", ".word",
                                                     ".long", ".quad", ".set", ".equ"):
            names.update(SYMBOL.findall(" ".join(item.args)))
    for node in program.nodes:
        if not isinstance(node, Instruction):
            continue
        target = node.op == "call" or node.dst is not None and node.dst.mode == "reg" and node.dst.reg == PC
        for operand in (node.src, node.dst):
            if operand is None or operand.expr is None or target and operand.mode == "immediate":
                continue
            names.update(SYMBOL.findall(operand.expr))
    return names


def call_target(node):
    """("call" or "tail", symbol) for a direct call or tail branch, else None."""
    if not isinstance(node, Instruction) or node.src is None or node.src.mode != "immediate":
        return None
    if node.op == "call":
        return "call", node.src.symbol
    if node.dst is not None and node.dst.mode == "reg" and node.dst.reg == PC:
        return "tail", node.src.symbol
    return None


@dataclass
class Frame:
    """What a function does with its stack, where the analysis follows SP's offset from the entry
    through every node: reach, the top (from the entry's SP) of what its own operands name; calls,
    (symbol or None, SP's offset below the entry) of each call; saved, the bytes its starting
    pushes fill. None where the saves' slots may be read but by the matching pops at an exit."""
    reach: float
    calls: list
    saved: int


def frame(program, nodes, entry, saves):
    """The Frame of a function, or None where SP's offset is not known at a node, SP is copied or
    changed otherwise than by push, pop, call, return and an add or sub of a constant, an
    operand names the saves' slots, or a pop of a slot is not the matching restore at an exit."""
    inset, succ = set(nodes), program.succ
    saved_regs = [r for i in sorted(saves) for r in pushed_regs(program.nodes[i])]
    saved = 2 * len(saved_regs)
    reach, calls = -float("inf"), []
    depth, todo = {entry: 0}, [entry]

    while todo:
        i = todo.pop()
        d, node = depth[i], program.nodes[i]
        if isinstance(node, Jump):
            after = d
        elif not isinstance(node, Instruction):
            regs = list(node.regs)
            if node.kind == "push":
                after = d + 2 * len(regs)
            else:
                for n, r in enumerate(regs):
                    at = (d - 2 * n - 2) // 2
                    if 0 <= at < len(saved_regs) and not (
                            saved_regs[at] == r and (node.ret or restores_to_return(program, i))):
                        return None
                after = d - 2 * len(regs)
                reach = max(reach, -after)
                if node.ret and after != 0:
                    return None
        else:
            after = d
            op, src, dst = node.op, node.src, node.dst
            pop = op == "mov" and src.mode == "autoinc" and src.reg == SP
            if pop and dst.mode != "reg" and dst.reg == SP:
                return None                  # its address is taken past the step
            for operand in (src, dst):
                if operand is None or operand.reg != SP or pop and operand is src:
                    continue
                if operand.mode in ("indexed", "indirect"):
                    offset = 0 if operand.mode == "indirect" else constant_offset(operand)
                    if offset is None:
                        return None
                    low = offset - d
                    high = low + (1 if node.byte else 2)
                    if high > -saved and low < 0:
                        return None
                    reach = max(reach, high)
                elif operand is dst and operand.mode == "reg" and op in ("add", "sub") \
                        and src.mode == "immediate" and constant_offset(src) is not None:
                    after = d + (constant_offset(src) if op == "sub" else -constant_offset(src))
                else:
                    return None
            if op == "push":
                after = d + 2
            elif op == "call":
                calls.append((src.symbol if src.mode == "immediate" else None, d))
            elif pop:
                at = (d - 2) // 2
                if dst.mode == "reg" and dst.reg == PC:
                    if d != 0:
                        return None
                elif 0 <= at < len(saved_regs):
                    # a restore: the register the slot saves, and then only restores up to the return
                    if dst.mode != "reg" or dst.reg != saved_regs[at] or not restores_to_return(program, i):
                        return None
                if dst.mode != "reg" or dst.reg != PC:
                    reach = max(reach, 2 - d)
                after = d - 2
            elif dst is not None and dst.mode == "reg" and dst.reg == PC:
                if d != 0:
                    return None
                # a tail branch: the callee's frame starts where this function's did
                calls.append((src.symbol if src.mode == "immediate" else None, -2))
        for j in succ[i]:
            if j not in inset:
                continue
            if j not in depth:
                depth[j] = after
                todo.append(j)
            elif depth[j] != after:
                return None
    return Frame(reach, calls, saved)


@dataclass
class Allocation:
    renames: dict         # node: {register: its new name}, in the functions the analysis follows
    refused: dict         # entry node: why the function keeps its registers
    args: dict            # function: the registers it reads at its entry
    results: dict         # function: the registers its callers read after it returns


def pushed_regs(node):
    if isinstance(node, Instruction):
        return [node.src.reg]
    return list(node.regs)


def constant_offset(operand):
    try:
        return int(operand.expr, 0)
    except (TypeError, ValueError):
        return None


def restores_to_return(program, i):
    """Whether the nodes after the pop at i are pops alone, up to a return."""
    while True:
        if program.succ[i] != [i + 1]:
            return False
        i += 1
        node = program.nodes[i]
        if not isinstance(node, Instruction):
            return node.kind == "pop" and node.ret
        if not (node.op == "mov" and node.src.mode == "autoinc" and node.src.reg == SP and node.dst.mode == "reg"):
            return False
        if node.dst.reg == PC:
            return True


def saved_changes(analysed, functions, reach):
    """The saved registers that each function of this file may hand back changed: those it or its
    callees write, but the ones its proven saves restore; all of them where it is not followed."""
    own = {}
    for name, f in analysed.items():
        written = set()
        for i in f.nodes:
            if getattr(f.program.nodes[i], "op", None) != "call":
                written |= f.acc[i].defs & SAVED
        restored = {r for i in f.saves for r in pushed_regs(f.program.nodes[i])} if name in reach else set()
        own[name] = (written, restored)
    changes = {name: set(SAVED) for name in functions if name not in analysed}
    changes.update({name: written - restored for name, (written, restored) in own.items()})
    while True:
        new = {name: set(c) for name, c in changes.items()}
        for name, f in analysed.items():
            for i in f.nodes:
                target = call_target(f.program.nodes[i])
                if target and target[1] in changes:
                    # a tail branch comes after the restores: what its callee changes stays changed
                    new[name] |= changes[target[1]] - (own[name][1] if target[0] == "call" else set())
        if new == changes:
            return changes
        changes = new


def frame_reaches(analysed, functions):
    """The functions whose saves' slots nothing reads but their restores, each with the top (from its
    entry's SP) of what it and its callees name of the stack: the least solution over the calls.
    A call of a function outside this file or through a pointer reads, as the calling convention
    has it, no more of its caller's frame than the arguments that the caller's own operands wrote."""
    reach = {name: -float("inf") for name, f in analysed.items() if f.frame is not None}
    while True:
        new = {}
        for name in reach:
            f = analysed[name].frame
            top = f.reach
            for callee, d in f.calls:
                if callee is None or callee not in functions:
                    continue
                # the callee's top, from this function's entry: none of it may lie in the saves' slots
                top = max(top, reach[callee] - d - 2) if callee in reach else None
                if top is None or f.saved and reach[callee] - d - 2 > -f.saved:
                    top = None
                    break
            if top is not None:
                new[name] = top
        if new == reach:
            return reach
        reach = new


def allocate(program, items, outside=None):
    """The Allocation of every function of the program; outside: the registers each routine
    outside the file reads at its entry, where known."""
    functions = function_names(item for item in items if hasattr(item, "args"))
    entry_of = {name: program.label_node[name] for name in functions if program.label_node.get(name) is not None}
    entries = set(entry_of.values())
    local_code = {name for name, i in program.label_node.items() if i is not None and i not in entries}
    followed = regions(program, entries)
    refused = {entry: "code that another entry reaches too" for entry in entries - set(followed)}
    named = referenced(program, items)
    args = {name: () for name in entry_of}
    results = {name: () for name in entry_of}
    ctx = Context(local_code, args, results, outside)
    analysed = {}
    for name, entry in sorted(entry_of.items()):
        if entry not in followed:
            continue
        try:
            analysed[name] = Function(program, name, entry, followed[entry], ctx)
        except Refused as why:
            refused[entry] = str(why)
    owner = {i: f for f in analysed.values() for i in f.nodes}
    # what each function reads at its entry, and what its callers read after it: the least solution,
    # as for liveness inside a function, with all four where a function or its caller is not followed
    args.update({name: ARGS for name in entry_of if name not in analysed})
    reach = frame_reaches(analysed, entry_of)
    ctx.changes.update(saved_changes(analysed, entry_of, reach))
    for f in analysed.values():
        if f.name in reach:
            f.keep_saves()
        f.analyse(ctx)
    while True:
        new_args = {name: tuple(r for r in REGS if r in analysed[name].reads)
                    if name in analysed else ARGS for name in entry_of}
        new_results = {name: set() if name in analysed and name not in named else set(ARGS) for name in entry_of}
        for i, node in enumerate(program.nodes):
            target = call_target(node)
            if target is None or target[1] not in new_results:
                continue
            kind, name = target
            f = owner.get(i)
            if f is None:
                new_results[name] |= set(ARGS)
            elif kind == "call":
                new_results[name] |= set(ARGS) & f.live_out[i]
            else:
                new_results[name] |= set(results[f.name])
        new_args = {name: tuple(r for r in REGS if r in new_args[name] or r in args[name]) for name in entry_of}
        new_results = {name: tuple(r for r in ARGS if r in new_results[name] or r in results[name])
                       for name in entry_of}
        if new_args == args and new_results == results:
            break
        changed = {name for name in entry_of if new_args[name] != args[name]}
        again = {name for name in entry_of if new_results[name] != results[name]}
        args.update(new_args)
        results.update(new_results)
        for f in analysed.values():
            if f.name in again or f.callees & changed:
                f.analyse(ctx)
    renames = {}
    for name, f in sorted(analysed.items()):
        f.build()
        try:
            colors = f.color()
        except Refused as why:
            refused[f.entry] = str(why)
            continue
        if colors is None:
            refused[f.entry] = "no coloring cheaper than its own"
            continue
        renames.update(f.renames(colors))
    return Allocation(renames, refused, args, results)


def rename_items(items, program, renames, statement_cls):
    """The items with each renamed node's registers renamed; a word move of a register to itself is dropped."""
    node_of_item = {index: i for i, index in enumerate(program.item_of)}
    out = []
    for index, item in enumerate(items):
        i = node_of_item.get(index)
        if i is not None and i in renames and isinstance(item.node, Instruction):
            insn = renamed(item.node, renames[i])
            if insn.op == "mov" and not insn.byte and insn.src.mode == "reg" and insn.dst.mode == "reg" \
                    and insn.src.reg == insn.dst.reg:
                continue
            item = statement_cls(insn, item.line)
        out.append(item)
    return out
