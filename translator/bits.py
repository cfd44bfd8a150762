"""Which bits of each MSP430 register are read later, over the whole file:
the pass that lets a read of SR as data make only the bits that are read.

clang reads SR as a value to turn a comparison into 0 or 1 (`mov r2, r13;
rra r13; mov #1, r12; bic r13, r12`): of the whole status word, one bit
counts. Two analyses find which:
- known bits (forward): the bits of each register that may be 1 (a constant
  moved in, an `and` or `bic` with a constant, a byte written), and the
  code labels it may hold, each moved in as `#label`; nothing is known at an entry,
  nor after a call but of r4 to r10, which the routine called keeps;
- bit liveness (backward): the bits of each register that some later
  instruction reads before the register is written again, from what each
  instruction needs of its operands for the bits of its result that are
  read (and for its status bits, where they are read later). It follows
  each call into its routines where they are code of this file (`call #f`,
  or `call rN` with rN known to hold f or g), and the returns of the routines
  whose every caller it sees back to those callers; everything is live at
  a call whose target it does not see (but at a call of a routine outside
  whose arguments are known, externals.py: those and r4 to r10), at a
  return to a caller it does not see, and where control leaves the code it sees. A global routine whose
  callers outside are declared (`--returns dos_main:r12`: they read r12
  when it returns) returns to them with those registers live, and r4 to
  r10, which the calling convention keeps for them.
The demand of a read of SR is then the bits of the value read that count.
"""

from isa import PC, SP, CG, Instruction, Jump, constant_value
import rules

TRACKED = range(4, 16)           # r4 to r15: the registers that hold data
KEPT = range(4, 11)              # r4 to r10, which a routine called keeps
ALL = 0xFFFF
EVERYTHING = (ALL,) * 16
# the instructions that write their destination (the one operand of rra, rrc, swpb and sxt)
WRITES = rules.STORES | {"rra", "rrc", "swpb", "sxt"}


def width(insn):
    return 0xFF if insn.byte else 0xFFFF


def below(mask):
    """The bits at and below the highest of mask: a sum's bit depends on those of its operands."""
    return (1 << mask.bit_length()) - 1 if mask else 0


def tracked(operand):
    return operand is not None and operand.mode == "reg" and operand.reg in TRACKED


def bases(insn):
    """The registers that address memory (and the @Rn+ stepped): read whole."""
    return [op.reg for op in (insn.src, insn.dst)
            if op is not None and op.mode in ("indexed", "indirect", "autoinc") and op.reg in TRACKED]


def value_ones(operand, ones, mask):
    """The bits that an operand's value may have set."""
    value = constant_value(operand)
    if value is not None:
        return value & mask
    if tracked(operand):
        return ones[operand.reg] & mask
    return mask


def demands(insn, result, flags, ones):
    """(source, destination): the bits of the source's value and of the destination's old value
    that make the result's bits `result` (those read later) and, where flags, its status bits."""
    op, mask = insn.op, width(insn)
    if flags and op in ("rra", "rrc"):
        return 0, mask               # C is the bit shifted out
    r = mask if flags else result & mask
    if op == "mov":
        return r, 0
    if op in ("add", "addc", "sub", "subc", "cmp"):
        return below(r), below(r)
    if op in ("and", "bit"):
        return r & value_ones(insn.dst, ones, mask), r & value_ones(insn.src, ones, mask)
    if op == "bic":
        value = constant_value(insn.src)
        return r & value_ones(insn.dst, ones, mask), r & ~value & mask if value is not None else r
    if op == "bis":
        value = constant_value(insn.src)
        return r, r & ~value & mask if value is not None else r
    if op == "xor":
        return r, r
    high = (mask + 1) >> 1
    if op == "rra":
        return 0, (r << 1) & mask | r & high
    if op == "rrc":
        return 0, (r << 1) & mask
    if op == "swpb":
        return 0, (r >> 8 | r << 8) & 0xFFFF
    if op == "sxt":
        return 0, r & 0x7F | (0x80 if r & 0xFF80 else 0)
    return mask, mask                # dadd, push, call, and what else reads its operands whole


def result_read(insn, out, flags_after):
    """(bits, flags): the bits of the instruction's result that count (those of its register read
    later, all of it where it goes to memory or a special register), and whether a status bit that
    it sets is read later."""
    mask = width(insn)
    flags = bool(rules.status_effect(insn)[1] & flags_after)
    dst = insn.dst
    if insn.op in ("cmp", "bit") or dst is not None and dst.mode == "reg" and dst.reg == CG:
        return 0, flags
    if insn.op in ("push", "call") or not tracked(dst):
        return mask, flags
    return out[dst.reg] & mask, flags


def transfer(insn, out, flags_after, ones):
    """The bits live before an instruction from those live after it."""
    live = list(out)
    src, dst = insn.src, insn.dst
    source, old = demands(insn, *result_read(insn, out, flags_after), ones)
    if insn.op in WRITES and tracked(dst):
        live[dst.reg] = 0
    if tracked(src):
        live[src.reg] |= source
    if insn.op != "mov" and tracked(dst):
        live[dst.reg] |= old
    for reg in bases(insn):
        live[reg] = ALL
    return live


def forward(insn, ones):
    """The bits that may be 1 in each register after an instruction."""
    after = list(ones)
    op, dst, mask = insn.op, insn.dst, width(insn)
    if op == "call":
        # the routine keeps r4 to r10 (the calling convention, on which clang's code counts too)
        return [ones[reg] if reg in KEPT else ALL for reg in range(16)]
    for o in (insn.src, dst):
        if o is not None and o.mode == "autoinc" and o.reg in TRACKED:
            after[o.reg] = ALL
    if op not in WRITES or not tracked(dst):
        return after
    old, value = ones[dst.reg], value_ones(insn.src, ones, mask) if insn.src is not None else mask
    constant = constant_value(insn.src) if insn.src is not None else None
    if op == "mov":
        after[dst.reg] = value
    elif op == "and":
        after[dst.reg] = old & value
    elif op == "bic":
        after[dst.reg] = old & mask & ~constant if constant is not None else old & mask
    elif op == "bis":
        after[dst.reg] = (old | value) & mask
    else:
        after[dst.reg] = mask
    return after


def is_ret(node):
    return isinstance(node, Instruction) and node.op == "mov" and node.src.mode == "autoinc" and \
        node.src.reg == SP and node.dst.mode == "reg" and node.dst.reg == PC


def direct_callee(node):
    """The symbol a `call #symbol` names, or None."""
    if isinstance(node, Instruction) and node.op == "call" and node.src.mode == "immediate":
        return node.src.symbol
    return None


class Analysis:
    """The two analyses over a Program, and the demand of each read of SR."""

    def __init__(self, program, globals_, references, status_live, returns=None, reads=None):
        self.program = program
        self.reads = reads or {}
        self.status_live = status_live
        self.calls_to = {}           # node of a routine's entry -> the nodes that call it
        self.calls_of = {}           # symbol -> how many `call #symbol` name it
        for i, node in enumerate(program.nodes):
            callee = direct_callee(node)
            if callee is None:
                continue
            self.calls_of[callee] = self.calls_of.get(callee, 0) + 1
            if program.label_node.get(callee) is not None:
                self.calls_to.setdefault(program.label_node[callee], []).append(i)
        known = self.known_routines(globals_, references, returns or {})
        # a routine whose every caller is seen starts from what its calls pass it
        passed = {entry for entry in known if not any(known[entry])}
        self.ones, self.holds = self.known_bits(passed)
        self.live_out = self.liveness(known)

    def known_routines(self, globals_, references, returns):
        """The entries whose callers are all seen, each with what its callers outside read when it
        returns: every label there is named only by `call #label`, and is local or declared in
        returns; there is at least one caller; and no code runs off a section's end."""
        program = self.program
        labels_at = {}
        for name, node in program.label_node.items():
            if node is not None:
                labels_at.setdefault(node, []).append(name)
        if any(self.runs_off(i) for i in range(len(program.nodes))):
            return {}
        known = {}
        for entry in program.entries:
            names = labels_at.get(entry, [])
            if not all(references.get(name, 0) == self.calls_of.get(name, 0) and
                       (name not in globals_ or name in returns) for name in names):
                continue
            outside = [0] * 16
            for name in names:
                for reg in returns.get(name, ()):
                    outside[reg] = ALL
                if name in returns:
                    outside[4:11] = [ALL] * 7
            if entry in self.calls_to or any(name in returns for name in names):
                known[entry] = tuple(outside)
        return known

    def runs_off(self, i):
        """Whether control may go on from the last node of a section into whatever lies after it:
        all but a jmp, a return and a branch may."""
        node = self.program.nodes[i]
        if self.program.falls_through(i):
            return False
        if isinstance(node, Jump):
            return node.op != "jmp"
        if not isinstance(node, Instruction):
            return not node.ret
        return not (node.op == "reti" or node.dst is not None and node.dst.mode == "reg" and node.dst.reg == PC)

    def known_bits(self, passed):
        """Before each node: the bits of each register that may be 1, and the code labels each may
        hold (a set; None where it may hold anything else)."""
        program = self.program
        n = len(program.nodes)
        ones_in, holds_in = [None] * n, [None] * n
        for entry in program.entries - passed:
            ones_in[entry], holds_in[entry] = list(EVERYTHING), [None] * 16
        work = sorted(program.entries - passed)
        while work:
            i = work.pop()
            ones, holds = self.forward_node(i, ones_in[i], holds_in[i])
            flows = [(j, ones, holds) for j in program.succ[i]]
            callee = direct_callee(program.nodes[i])
            if callee is not None and program.label_node.get(callee) in passed:
                flows.append((program.label_node[callee], ones_in[i], holds_in[i]))
            for j, ones, holds in flows:
                if ones_in[j] is None:
                    merged, held = ones, holds
                else:
                    merged = [a | b for a, b in zip(ones_in[j], ones)]
                    held = [a | b if a is not None and b is not None else None for a, b in zip(holds_in[j], holds)]
                if merged != ones_in[j] or held != holds_in[j]:
                    ones_in[j], holds_in[j] = merged, held
                    work.append(j)
        return ([ones if ones is not None else list(EVERYTHING) for ones in ones_in],
                [holds if holds is not None else [None] * 16 for holds in holds_in])

    def forward_node(self, i, ones, holds):
        node = self.program.nodes[i]
        if isinstance(node, Jump):
            return ones, holds
        after, held = list(ones), list(holds)
        if isinstance(node, Instruction):
            after = forward(node, ones)
            if node.op == "call":
                held = [held[reg] if reg in KEPT else None for reg in range(16)]
            dst = node.dst
            for o in (node.src, dst):
                if o is not None and o.mode == "autoinc" and o.reg in TRACKED:
                    held[o.reg] = None
            if tracked(dst) and node.op in WRITES:
                held[dst.reg] = holds[node.src.reg] if node.op == "mov" and not node.byte and tracked(node.src) else None
            label = node.src.symbol if node.src is not None and node.src.mode == "immediate" else None
            if node.op == "mov" and tracked(dst) and label in self.program.label_node and \
                    self.program.label_node[label] is not None:
                held[dst.reg] = frozenset({label})
            return after, held
        if node.kind == "pop":
            for reg in node.regs:
                after[reg], held[reg] = ALL, None
        return after, held

    def liveness(self, known):
        """The bits live after each node, worked out until they no longer change."""
        program = self.program
        n = len(program.nodes)
        # each return's routines: the entries that reach it without a call
        returns_of = {}
        for entry in program.entries:
            seen, work = {entry}, [entry]
            while work:
                i = work.pop()
                if self.returns(i):
                    returns_of.setdefault(i, set()).add(entry)
                for j in program.succ[i]:
                    if j not in seen:
                        seen.add(j)
                        work.append(j)
        # the nodes that read each node's live-in: its predecessors, the returns of the routines
        # called just before it, and the calls into it
        readers = [list(program.pred[j]) for j in range(n)]
        for i, entries in returns_of.items():
            for entry in entries:
                for call in self.calls_to.get(entry, []):
                    readers[call + 1].append(i)
        for i in range(n):
            for entry in self.callee_entries(i) or ():
                if entry is not None:
                    readers[entry].append(i)
        live_in = [(0,) * 16] * n
        live_out = [(0,) * 16] * n
        work = list(range(n))       # the last node first
        queued = set(work)
        while work:
            i = work.pop()
            queued.discard(i)
            live_out[i] = self.after(i, live_in, known, returns_of)
            new_in = self.before(i, live_out[i], live_in, known)
            if new_in != live_in[i]:
                live_in[i] = new_in
                for r in readers[i]:
                    if r not in queued:
                        queued.add(r)
                        work.append(r)
        self.live_in = live_in
        return live_out

    def returns(self, i):
        node = self.program.nodes[i]
        return is_ret(node) or not isinstance(node, (Instruction, Jump)) and node.ret

    def after(self, i, live_in, known, returns_of):
        program = self.program
        if self.returns(i):
            entries = returns_of.get(i, set())
            if not entries or not entries <= set(known):
                return EVERYTHING
            live = [0] * 16
            for entry in entries:
                live = [a | b for a, b in zip(live, known[entry])]
                for call in self.calls_to.get(entry, []):
                    if call + 1 not in program.succ[call]:
                        return EVERYTHING
                    live = [a | b for a, b in zip(live, live_in[call + 1])]
            return tuple(live)
        if not program.succ[i] or self.runs_off(i):
            return EVERYTHING
        live = [0] * 16
        for j in program.succ[i]:
            live = [a | b for a, b in zip(live, live_in[j])]
        return tuple(live)

    def callee_entries(self, i):
        """The entries (None for a routine outside) that the call at node i may go to; [] where not
        known, None where node i is not a call."""
        node = self.program.nodes[i]
        if not isinstance(node, Instruction) or node.op != "call":
            return None
        callee = direct_callee(node)
        callees = {callee} if callee else self.holds[i][node.src.reg] if tracked(node.src) else None
        return [self.program.label_node.get(name) for name in callees or ()]

    def before(self, i, out, live_in, known):
        node = self.program.nodes[i]
        if isinstance(node, Jump):
            return out
        if isinstance(node, Instruction):
            if node.op == "call":
                # into the routine where it is code of this file; the register called through is read
                src = node.src
                callee = direct_callee(node)
                entries = self.callee_entries(i)
                if callee in self.reads and callee not in self.program.label_node:
                    # a routine outside: its arguments, and r4 to r10, which it keeps
                    live = [ALL] * 4 + [out[reg] if reg in KEPT else 0 for reg in range(4, 16)]
                    for reg in self.reads[callee]:
                        live[reg] = ALL
                    return tuple(live)
                if not entries or None in entries:
                    return EVERYTHING
                live = [0] * 16
                for entry in entries:
                    live = [a | b for a, b in zip(live, live_in[entry])]
                if tracked(src):
                    live[src.reg] = ALL
                return tuple(live)
            return tuple(transfer(node, out, self.status_live[i], self.ones[i]))
        live = list(out)
        for reg in node.regs:
            live[reg] = ALL if node.kind == "push" else 0
        return tuple(live)

    def sr_demands(self):
        """For each node that reads SR as its source, the bits of the value read that count."""
        out = {}
        for i, node in enumerate(self.program.nodes):
            if isinstance(node, Instruction) and rules.sr_reads(node):
                out[i] = demands(node, *result_read(node, self.live_out[i], self.status_live[i]), self.ones[i])[0]
        return out

