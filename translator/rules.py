"""One rule for each core instruction: what 8086 code stands for it, given
where the status bits are held before it and which of them are read later.

A rule emits into a Code, in three steps: it makes the operands ready
(keeping every bit that the instruction reads or leaves alone), does the
operation, and records where the bits it sets are held; then it stores the
result, keeping the bits that are read later. What every rule must do
besides (a special register as the destination, BP's copy of the register
written, the step of @Rn+, what a call leaves, SP kept even) each Rule
declares, and translate() does, in one place and one order.
"""

from dataclasses import dataclass
from typing import Callable

from isa import (C, Z, N, V, FLAGS, PC, SP, SR, CG, SR_BIT, SR_GIE, SR_LOW_POWER, CORE, JUMPS,
                 constant_of, constant_value, number_value)
import flags as F
from x86 import (AX, TEMP_LOC, TEMP, Code, Source, BYTE_HALF, HIGH_HALF, home_of, immediate, signed16,
                 suffix, source, load, destination, uses_register, uses_bp,
                 add_to_register)

X86_OP = {"add": "add", "addc": "adc", "sub": "sub", "subc": "sbb", "cmp": "cmp", "and": "and",
          "xor": "xor", "bit": "test", "bis": "or", "bic": "and"}
STORES = {"mov", "add", "addc", "sub", "subc", "dadd", "and", "xor", "bis", "bic"}


def sr_reads(insn):
    """Whether the instruction reads SR as a value."""
    src = insn.src
    return src is not None and src.reg == SR and src.mode == "reg"


def status_effect(insn, sr_bits=None):
    """(reads, writes): the status bits the instruction reads and sets; sr_bits: the bits of
    the SR it reads that count, where they are known."""
    core = CORE[insn.op]
    reads, writes = set(core.reads), set(core.writes)
    if sr_reads(insn):
        reads |= F.sr_reads(sr_bits)
    dst = insn.dst
    if dst is not None and dst.mode == "reg" and dst.reg == SR and insn.op in ("cmp", "bit"):
        return frozenset(FLAGS), writes
    if dst is not None and dst.mode == "reg" and dst.reg == SR:
        value = constant_value(insn.src)
        if insn.op == "mov" or value is None:
            writes = set(FLAGS)
            if insn.op != "mov":
                reads |= set(FLAGS)
        else:
            writes = {flag for flag in FLAGS if value & SR_BIT[flag]}
            if insn.byte:
                writes.add(V)
    return frozenset(reads), frozenset(writes)


def set_flags(code, holdings, live_out):
    """After the operation: the new holdings, and from now on keep what is read later."""
    code.state.update(holdings)
    code.keep = set(live_out)


def translate(translator, insn, state, live_out, bp, high=None, sr_bits=None):
    """The rule of the instruction, with the duties common to all in one order: the bits to
    keep, a special register as the destination, the rule itself, the step of an @Rn+ source
    once the result is stored, BP's copy of the register written, the step of @Rn+ as the one
    operand, the call's effects, SP kept even."""
    reads, writes = status_effect(insn, sr_bits)
    keep = set(reads) | (set(live_out) - set(writes))
    code = Code(translator, insn, state, keep, bp)
    code.sr_bits = sr_bits
    code.past_reading = set(live_out) - set(writes)
    code.high_dead, code.high_zero = high or (frozenset(), frozenset())
    rule = RULES[insn.op]
    special = special_destination(code, insn, rule, frozenset(live_out))
    if not special:
        rule.emit(code, insn, frozenset(live_out))
    code.finish_steps()
    if not special:
        if rule.stores and insn.dst.mode == "reg":
            code.register_written(insn.dst.reg)
        if rule.steps and insn.dst.mode == "autoinc":
            add_to_register(code, insn.dst.reg, 2 if not insn.byte or insn.dst.reg == SP else 1)
        if rule.moves_sp and code.bp == SP:
            code.bp_spoiled()
        if rule.calls:
            # the routine called may change every bit, and BP
            code.state = dict(F.UNKNOWN)
            code.keep = set()
            code.bp_spoiled()
    if may_make_sp_odd(insn):
        keep_sp_even(code)
    code.high_zero_out = high_zero_after(code, insn, rule, special)
    return code


def high_zero_after(code, insn, rule, special):
    """The registers whose high byte is known to be 0 after the instruction: as before it, less
    the registers it writes or steps, and the one whose high byte it cleared or kept at 0."""
    if rule.calls:
        return frozenset()
    zero = set(code.high_zero)
    for operand in (insn.src, insn.dst):
        if operand is not None and operand.mode == "autoinc":
            zero.discard(operand.reg)
    dst = insn.dst
    if not special and rule.stores and dst.mode == "reg":
        zero.discard(dst.reg)
        value = constant_value(insn.src)
        if code.high_cleared or insn.op == "mov" and value is not None and value & 0xFF00 == 0:
            zero.add(dst.reg)
    return frozenset(zero)


def high_byte_needed(code, untouched):
    """Whether the high byte of the destination register, written as a byte, must be cleared:
    not where it is dead (read by nothing before the register is written whole), nor where it is
    known to be 0 already and the operation left it alone (untouched)."""
    reg = code.insn.dst.reg
    zero = untouched and reg in code.high_zero
    needed = reg not in code.high_dead and not zero
    code.high_cleared = needed or zero
    return needed


def may_make_sp_odd(insn):
    """Whether the instruction writes SP with a value that may be odd."""
    dst = insn.dst
    if dst is None or dst.mode != "reg" or dst.reg != SP:
        return False
    if insn.op not in STORES and insn.op not in ("rra", "rrc", "swpb", "sxt"):
        return False
    value = constant_value(insn.src)
    if value is None:
        return True
    if insn.op in ("and", "bic"):
        return False
    return insn.op not in ("mov", "add", "sub", "bis", "xor") or value & 1 == 1


def keep_sp_even(code):
    """The MSP430's SP has no bit 0: it is always even."""
    if code.preserving():
        # FLAGS aside in AX, pushed and popped below the stack's top, which stays as it is
        code.emit("mov %sp, %bp")
        code.emit("lea -2(%bp), %sp")
        code.emit("pushf")
        code.emit("pop %ax")
        code.lines.append("\tand $-2, %bp")
        code.emit("mov %bp, %sp")
        code.emit("push %ax")
        code.emit("popf")
    else:
        code.emit("and $-2, %sp", "all")
    code.bp_spoiled()


# --- staging operands

def stage_source(code, insn, byte):
    """The source made ready for an 8086 instruction whose other operand is insn.dst."""
    dst = insn.dst
    src = source(code, insn.src, byte)
    # the destination is addressed with the register that the source moved on
    if src.increment and uses_register(dst, src.increment.reg):
        load(code, src, byte)
    dst_in_memory = dst.mode != "reg" or home_of(dst.reg)[0] == "mem"
    # a destination that needs BP is in memory: a source addressed through BP is in AX by then
    if dst_in_memory and src.loc.kind == "mem":
        load(code, src, byte)
    if byte and src.loc.byte() is None:
        load(code, src, byte)
    return src


def needs_accumulator(loc, byte):
    """A register without byte halves (SI, DI, SP) as a byte destination."""
    return byte and loc.kind == "reg" and loc.byte() is None


def clear_high_byte(code, loc, untouched=True):
    """A byte written to a register clears the register's high byte, where that is read later."""
    if not high_byte_needed(code, untouched):
        return
    if loc.kind == "reg":
        code.emit(f"mov $0, %{HIGH_HALF[loc.reg]}")
    else:
        code.emit(f"movb $0, {loc.high()}")


def special_destination(code, insn, rule, live_out):
    """The rules for PC, SR and R3 as a destination; True when handled."""
    dst = insn.dst
    if dst is None or dst.mode != "reg" or dst.reg not in (PC, SR, CG):
        return False
    if dst.reg == SR and rule.into_sr == "compare":
        compare_sr(code, insn, live_out)
        return True
    if dst.reg == SR and rule.into_sr == "write":
        sr_write(code, insn)
        return True
    if dst.reg == PC and rule.into_pc:
        branch(code, insn)
        return True
    if dst.reg == CG and rule.into_r3:
        # a write to R3 goes nowhere; only what reading the source does remains
        source(code, insn.src, insn.byte)
        return True
    names = {PC: "PC", SR: "SR", CG: "R3"}
    code.fail(f"{insn.op} into {names[dst.reg]} cannot be translated with certainty")


# --- the rules

def rule_mov(code, insn, live_out):
    byte = insn.byte
    src_op, dst_op = insn.src, insn.dst
    if not byte and src_op.mode == "autoinc" and src_op.reg == SP and not uses_register(dst_op, SP):
        # pop: read at SP and step it, in one
        dst = destination(code, dst_op)
        code.emit(f"pop {dst.word()}")
        if code.bp == SP:
            code.bp_spoiled()
        return
    if sr_reads(insn) and not byte and dst_op.mode == "reg" and home_of(dst_op.reg)[0] == "reg":
        # SR into a register: made there where only one bit counts
        dst = destination(code, dst_op)
        if code.read_sr(into=dst) == AX:
            code.emit(f"xchg %ax, {dst.word()}")
        return
    src = stage_source(code, insn, byte)
    dst = destination(code, insn.dst)
    s = src.loc
    if not byte:
        if dst.kind == "reg" and s.kind == "imm" and s.value == 0 and not code.preserving():
            code.emit(f"xor {dst.word()}, {dst.word()}", "all")
        elif dst.kind == "reg" and s == AX:
            code.emit(f"xchg %ax, {dst.word()}")
        else:
            code.emit(f"mov{suffix(False)} {s.word()}, {dst.word()}")
    elif insn.dst.mode != "reg":
        code.emit(f"movb {s.byte()}, {dst.byte()}")
    elif s.kind == "imm" and s.value & 0xFF == 0 and dst.kind == "reg" and not code.preserving():
        code.emit(f"xor {dst.word()}, {dst.word()}", "all")
    elif s.kind == "imm":
        code.emit(f"movw {immediate(str(s.value & 0xFF)).word()}, {dst.word()}")
    elif dst.kind == "reg" and dst.reg in BYTE_HALF and s.whole_register and \
            not (insn.dst.reg in code.high_zero and s.byte() is not None):
        code.emit(f"mov {s.word()}, {dst.word()}")
        clear_high_byte(code, dst, untouched=False)
    elif dst.kind == "reg" and dst.reg in BYTE_HALF:
        # a byte alone, where the high byte is 0 already: as long as the word
        code.emit(f"movb {s.byte()}, {dst.byte()}")
        clear_high_byte(code, dst)
    else:
        # SI, DI, SP or a register in memory: the byte goes in through AX
        if s.whole_register:
            if s != AX:
                code.emit(f"mov {s.word()}, %ax")
        else:
            code.emit(f"movb {s.byte()}, %al")
        if high_byte_needed(code, untouched=False):
            code.emit("mov $0, %ah")
        code.emit(f"xchg %ax, {dst.word()}" if dst.kind == "reg" else f"mov %ax, {dst.word()}")


def short_form(code, insn, live_out):
    """inc, dec, test and not where the status bits they get wrong are not read,
    and pop or push for SP moved by a word; True when one was emitted."""
    op, byte, dst_op = insn.op, insn.byte, insn.dst
    value = constant_value(insn.src)
    if value is None:
        return False
    value &= 0xFF if byte else 0xFFFF
    on_sp = dst_op.mode == "reg" and dst_op.reg == SP and not byte
    if on_sp and not live_out and (op, value) in (("add", 2), ("add", 4), ("sub", 2)):
        # what lies below SP is not kept on a PC, whose interrupts push there too
        for _ in range(value // 2):
            code.emit("pop %ax" if op == "add" else "push %ax")
        set_flags(code, F.UNKNOWN, live_out)
        return True
    is_reg = dst_op.mode == "reg"
    if is_reg and byte and home_of(dst_op.reg)[0] == "reg" and home_of(dst_op.reg)[1] not in BYTE_HALF:
        return False
    in_register = is_reg and home_of(dst_op.reg)[0] == "reg"
    steps = op in ("add", "sub") and value in (1, 2) and C not in live_out \
        and (value == 1 or V not in live_out and in_register)
    # add #-1 is dec and sub #-1 inc but for C: V is set from 0x8000 (0x7fff) on both sides
    minus_one = op in ("add", "sub") and value == (0xFF if byte else 0xFFFF) and C not in live_out
    test = op == "cmp" and value == 0 and in_register
    invert = op == "xor" and value == (0xFF if byte else 0xFFFF) and not live_out
    if not (steps or test or invert or minus_one):
        return False
    dst = destination(code, dst_op)
    operand = dst.sized(byte)
    sfx = "" if dst.kind == "reg" else suffix(byte)
    if steps or minus_one:
        word = "inc" if (op == "add") == steps else "dec"
        for _ in range(value if steps else 1):
            code.emit(f"{word}{sfx} {operand}", "all")
        set_flags(code, {C: None, Z: "ZF", N: "SF", V: "OF"}, live_out)
    elif test:
        code.emit(f"test {operand}, {operand}", "all")
        set_flags(code, {C: "NCF", Z: "ZF", N: "SF", V: "OF"}, live_out)
        return True
    else:
        code.emit(f"not{sfx} {operand}")
        set_flags(code, F.UNKNOWN, live_out)
    if is_reg and byte:
        clear_high_byte(code, dst)
    return True


def rule_alu(code, insn, live_out):
    op, byte, dst_op = insn.op, insn.byte, insn.dst
    if short_form(code, insn, live_out):
        return
    inverted = op == "bic" and sr_reads(insn)
    # bic of SR: its complement made at once
    src = Source(code.read_sr(invert=True)) if inverted else stage_source(code, insn, byte)
    if op == "bic":
        # dst & ~src
        value = src.loc.value
        if value is not None:
            src.loc = immediate(str(signed16(~value)))
        elif not inverted:
            load(code, src, byte)
            code.emit(f"not{suffix(byte)} {AX.sized(byte)}")
    dst = destination(code, dst_op)
    target = dst
    if needs_accumulator(dst, byte):
        if src.loc == AX:
            code.emit(f"mov %ax, {TEMP}")
            src.loc = TEMP_LOC
        code.emit(f"mov {dst.word()}, %ax")
        target = AX
    if op == "addc":
        code.carry_in()
    elif op == "subc":
        code.carry_in(inverted=True)
    code.operating()
    text = f"{X86_OP[op]}{suffix(byte)} {src.loc.sized(byte)}, {target.sized(byte)}"
    if op in ("bis", "bic"):
        code.spoiling(text)
    elif op == "xor" and V in live_out:
        xor_with_overflow(code, src, target, byte, text, live_out)
    else:
        code.emit(text, "all")
        set_flags(code, HOLDINGS[op], live_out)
    store(code, insn, dst, target)


def compare_sr(code, insn, live_out):
    """cmp and bit with SR as the operand they only read."""
    byte = insn.byte
    src = source(code, insn.src, byte)
    if src.loc == AX:
        code.fail(f"{insn.op} of SR with SR")
    if src.increment or src.loc.base == "bp":
        load(code, src, byte)
        code.emit(f"mov %ax, {TEMP}")
        src.loc = TEMP_LOC
    code.read_sr()
    code.operating()
    code.emit(f"{X86_OP[insn.op]}{suffix(byte)} {src.loc.sized(byte)}, {AX.sized(byte)}", "all")
    set_flags(code, F.after_sub() if insn.op == "cmp" else F.after_logic("OF"), live_out)


def xor_with_overflow(code, src, target, byte, text, live_out):
    """XOR sets V when both operands are negative, where the 8086 clears OF:
    that bit is worked out beforehand and put into OF after."""
    if target == AX or src.loc == AX:
        code.fail("xor whose V is read, with an operand that needs AX")
    code.emit(f"mov{suffix(byte)} {target.sized(byte)}, {AX.sized(byte)}")
    code.emit(f"and{suffix(byte)} {src.loc.sized(byte)}, {AX.sized(byte)}", "all")
    code.emit(text, "all")
    if byte:
        code.emit("mov %al, %ah")
    code.emit("pushf")
    code.emit("pop %bp")
    code.bp_spoiled()
    code.emit("and $-32768, %ax")      # the sign of src & dst ...
    for _ in range(4):
        code.emit("shr %ax")          # ... moved to OF's place, bit 11
    code.emit("or %ax, %bp")
    code.emit("push %bp")
    code.emit("popf")
    set_flags(code, {C: "NZF", Z: "ZF", N: "SF", V: "OF"}, live_out)


def store(code, insn, dst, target):
    """The result back where it belongs; a byte in a register clears its high byte."""
    if insn.op not in STORES:
        return
    dst_op = insn.dst
    if target == AX and dst != AX:
        # AX holds the destination's word, its low byte changed
        if insn.byte and high_byte_needed(code, untouched=True):
            code.emit("mov $0, %ah")
        code.emit(f"xchg %ax, {dst.word()}")
    elif insn.byte and dst_op.mode == "reg":
        clear_high_byte(code, dst)


def rule_dadd(code, insn, live_out):
    byte = insn.byte
    src = source(code, insn.src, byte)
    if src.increment and uses_register(insn.dst, src.increment.reg) or src.loc == AX \
            or src.loc.high() is None or src.loc.base == "bp" and uses_bp(insn.dst):
        load(code, src, byte)
        code.emit(f"mov %ax, {TEMP}")
        src.loc = TEMP_LOC
    dst = destination(code, insn.dst)
    if byte and not dst.whole_register:
        code.emit(f"movb {dst.byte()}, %al")    # a word read could run past the segment's end
    else:
        code.emit(f"mov {dst.word()}, %ax")
    code.carry_in()
    code.operating()
    # decimal: each byte added with the carry of the one before, then adjusted
    code.emit(f"adcb {src.loc.byte()}, %al", "all")
    code.emit("daa", "all")
    if not byte:
        code.emit("xchg %al, %ah")
        code.emit(f"adcb {src.loc.high()}, %al", "all")
        code.emit("daa", "all")
        code.emit("xchg %al, %ah")
        if Z in live_out or N in live_out:
            # the result stored first, then Z and N of the whole word, the carry kept aside in BP
            store_dadd(code, insn, dst, keep_ax=True)
            code.emit("sbb %bp, %bp", "all")
            code.bp_spoiled()
            code.emit("test %ax, %ax", "all")
            code.emit("rcl %bp", "cfof")
            set_flags(code, {C: "CF", Z: "ZF", N: "SF", V: None}, live_out)
            return
        holdings = {C: "CF", Z: None, N: None, V: None}
    else:
        holdings = {C: "CF", Z: "ZF", N: "SF", V: None}
    set_flags(code, holdings, live_out)
    store_dadd(code, insn, dst, keep_ax=False)


def store_dadd(code, insn, dst, keep_ax):
    byte = insn.byte
    if insn.dst.mode == "reg":
        if byte:
            code.emit("mov $0, %ah")
        if dst.kind == "reg" and not keep_ax:
            code.emit(f"xchg %ax, {dst.word()}")
        else:
            code.emit(f"mov %ax, {dst.word()}")
    else:
        code.emit(f"mov{suffix(byte)} {AX.sized(byte)}, {dst.sized(byte)}")


def single_destination(code, insn):
    """The one operand of RRA and RRC, and where the work is done."""
    dst = destination(code, insn.dst)
    target = dst
    if needs_accumulator(dst, insn.byte):
        code.emit(f"mov {dst.word()}, %ax")
        target = AX
    return dst, target


def store_single(code, insn, dst, target):
    if target == AX:
        if insn.byte and high_byte_needed(code, untouched=True):
            code.emit("mov $0, %ah")
        code.emit(f"xchg %ax, {dst.word()}")
    elif insn.byte and insn.dst.mode == "reg":
        clear_high_byte(code, dst)


def rule_rra(code, insn, live_out):
    dst, target = single_destination(code, insn)
    code.emit(f"sar{suffix(insn.byte)} {target.sized(insn.byte)}", "all")
    set_flags(code, {C: "CF", Z: "ZF", N: "SF", V: "OF"}, live_out)
    store_single(code, insn, dst, target)


def rule_rrc(code, insn, live_out):
    # V after RRC: the MSP430 guides disagree (reset, or set for a positive
    # operand with C set), so it is left unknown
    dst, target = single_destination(code, insn)
    byte = insn.byte
    if code.need(C) == 0:
        code.emit(f"shr{suffix(byte)} {target.sized(byte)}", "all")
        set_flags(code, {C: "CF", Z: "ZF", N: "SF", V: None}, live_out)
    else:
        code.carry_in()
        code.operating()
        code.emit(f"rcr{suffix(byte)} {target.sized(byte)}", "cfof")
        holdings = {C: "CF", Z: None, N: None, V: None}
        if Z in live_out or N in live_out:
            # rcr leaves ZF and SF alone: test the result, the carry kept aside
            aside = "%bp" if target == AX else "%ax"
            code.emit(f"sbb {aside}, {aside}", "all")
            if aside == "%bp":
                code.bp_spoiled()
            if target.kind == "reg":
                code.emit(f"test {target.sized(byte)}, {target.sized(byte)}", "all")
            else:
                code.emit(f"cmp{suffix(byte)} $0, {target.sized(byte)}", "all")
            code.emit(f"rcl {aside}", "cfof")
            holdings = {C: "CF", Z: "ZF", N: "SF", V: None}
        code.state.update(holdings)
        code.keep = set(live_out)
    store_single(code, insn, dst, target)


def rule_swpb(code, insn, live_out):
    dst = destination(code, insn.dst)
    if dst.kind == "reg" and dst.reg in BYTE_HALF:
        code.emit(f"xchg %{BYTE_HALF[dst.reg]}, %{HIGH_HALF[dst.reg]}")
    else:
        code.emit(f"mov {dst.word()}, %ax")
        code.emit("xchg %al, %ah")
        code.emit(f"xchg %ax, {dst.word()}" if dst.kind == "reg" else f"mov %ax, {dst.word()}")


def rule_sxt(code, insn, live_out):
    dst = destination(code, insn.dst)
    if dst.byte() is None:
        code.emit(f"mov {dst.word()}, %ax")
    else:
        code.emit(f"movb {dst.byte()}, %al")
    code.emit("cbw")
    if live_out:
        code.emit("test %ax, %ax", "all")
        set_flags(code, F.after_logic("OF"), live_out)
    else:
        set_flags(code, F.UNKNOWN, live_out)
    code.emit(f"xchg %ax, {dst.word()}" if dst.kind == "reg" else f"mov %ax, {dst.word()}")


def rule_push(code, insn, live_out):
    src_op = insn.src
    if insn.byte:
        src = source(code, src_op, True)
        load(code, src, True)
        # SP moves by a word; the byte goes to its lower address, the other is left as it was
        code.emit("mov %sp, %bp")
        code.emit("lea -2(%bp), %sp")
        code.emit("mov %al, -2(%bp)")
        code.bp_spoiled()
        return
    if src_op.mode == "reg" and src_op.reg == SP:
        # the MSP430 pushes SP as it is after the decrement (the 8086 does too,
        # but the 80286 and later push it as it was before)
        code.emit("mov %sp, %bp")
        code.emit("lea -2(%bp), %bp")
        code.emit("push %bp")
        code.bp_spoiled()
        return
    src = source(code, src_op, False)
    if src.loc.kind == "imm":
        code.emit(f"mov {src.loc.word()}, %ax")
        code.emit("push %ax")
    else:
        code.emit(f"push {src.loc.word()}")


def plain_symbol(code, operand, what):
    if operand.symbol:
        return operand.symbol
    code.fail(f"{what} {operand.text}: only a symbol names a place in the 8086 code")


def rule_call(code, insn, live_out):
    src_op = insn.src
    if src_op.mode == "immediate":
        code.emit(f"call {plain_symbol(code, src_op, 'a call to')}")
    else:
        src = source(code, src_op, False)
        if src.increment or src.loc.kind == "imm":
            load(code, src, False)
        code.emit(f"call *{src.loc.word()}")


def rule_reti(code, insn, live_out):
    code.emit("pop %ax")
    code.translator.use_helper("__msp_sr_set")
    code.emit("call __msp_sr_set")
    code.emit("ret")


def branch(code, insn):
    """A move into PC: a jump (br), or ret."""
    src_op = insn.src
    if insn.byte:
        code.fail("a byte move into PC")
    if src_op.mode == "autoinc" and src_op.reg == SP:
        code.emit("ret")
        return
    if src_op.mode == "immediate":
        code.emit(f"jmp {plain_symbol(code, src_op, 'a branch to')}")
        return
    src = source(code, src_op, False)
    if src.increment or src.loc.kind == "imm":
        load(code, src, False)
    code.emit(f"jmp *{src.loc.word()}")


def sr_write(code, insn):
    """MOV, BIS and BIC into SR: the status bits, and GIE as the 8086's IF."""
    op, byte = insn.op, insn.byte
    constant = constant_of(insn.src)
    value = number_value(constant) if constant is not None else None
    if constant is not None and value is None:
        code.fail(f"{insn.src.text} into SR: not a number")
    if value is not None:
        value &= 0xFF if byte else 0xFFFF
        known = sum(SR_BIT.values()) | SR_GIE
        if op != "bic" and value & ~known:
            code.fail(f"sets SR bits {value & ~known:#06x}: low-power and reserved bits have no 8086 counterpart")
        changed = {}
        for flag in FLAGS:
            if op == "mov":
                changed[flag] = 1 if value & SR_BIT[flag] else 0
            elif value & SR_BIT[flag]:
                changed[flag] = 1 if op == "bis" else 0
        if byte:
            changed[V] = 0       # the high byte of a register written as a byte is cleared
        code.state.update(changed)
        if op == "mov":
            code.emit("sti" if value & SR_GIE else "cli")
            code.emit("movb $0, __msp_sr_mode")
        elif value & SR_GIE:
            code.emit("sti" if op == "bis" else "cli")
        if op == "bic" and value & SR_LOW_POWER:
            code.spoiling(f"andb ${~(value & SR_LOW_POWER) & 0xFF}, __msp_sr_mode")
        return
    src = source(code, insn.src, byte)
    load(code, src, byte)
    if byte:
        code.emit("mov $0, %ah")
    if op != "mov":
        # the value aside, while SR is read into AX
        code.emit(f"mov %ax, {TEMP}")
        code.read_sr()
        code.operating()
        if op == "bis":
            code.emit(f"or {TEMP}, %ax", "all")
        else:
            code.emit(f"mov {TEMP}, %bp")
            code.emit("not %bp")
            code.emit("and %bp, %ax", "all")
        if byte:
            code.emit("mov $0, %ah")
    code.translator.use_helper("__msp_sr_set")
    code.emit("call __msp_sr_set", "all")
    code.bp_spoiled()
    code.state.update({C: "CF", Z: "ZF", N: "SF", V: "OF"})


@dataclass(frozen=True)
class Rule:
    """A rule's own code (emit), and the duties that translate() does for it, as LLVM's
    instruction descriptions declare what an instruction defines and uses."""
    emit: Callable
    stores: bool = False       # writes its destination: BP's copy of that register is gone
    steps: bool = False        # its one operand may be @Rn+, which moves on once the result is written
    into_pc: bool = False      # into PC: a branch; else refused
    into_sr: str | None = None  # into SR: "write" the status bits and GIE, "compare" with SR; else refused
    into_r3: bool = False      # into R3: only the source is read; else refused
    moves_sp: bool = False     # BP's copy of SP is gone
    calls: bool = False        # control goes to a routine that keeps no bit and may change BP


ALU = Rule(rule_alu, stores=True)
RULES = {
    "mov": Rule(rule_mov, stores=True, into_pc=True, into_sr="write", into_r3=True),
    "add": ALU, "addc": ALU, "sub": ALU, "subc": ALU, "and": ALU, "xor": ALU,
    "bis": Rule(rule_alu, stores=True, into_sr="write"), "bic": Rule(rule_alu, stores=True, into_sr="write"),
    "cmp": Rule(rule_alu, into_sr="compare"), "bit": Rule(rule_alu, into_sr="compare"),
    "dadd": Rule(rule_dadd, stores=True),
    "rra": Rule(rule_rra, stores=True, steps=True), "rrc": Rule(rule_rrc, stores=True, steps=True),
    "swpb": Rule(rule_swpb, stores=True, steps=True), "sxt": Rule(rule_sxt, stores=True, steps=True),
    "push": Rule(rule_push, moves_sp=True), "call": Rule(rule_call, calls=True), "reti": Rule(rule_reti),
}

# Where the status bits are held after the 8086 instruction that stands for an ALU instruction
HOLDINGS = {
    "add": F.after_add(), "addc": F.after_add(),
    "sub": F.after_sub(), "subc": F.after_sub(), "cmp": F.after_sub(),
    "and": F.after_logic("OF"), "bit": F.after_logic("OF"),
    "xor": F.after_logic(None),      # V not read: xor_with_overflow() when it is
}

# The 8086 jump for each MSP430 jump and holding of the bits it tests.
JUMP_ON = {
    ("jeq", "ZF"): "je", ("jne", "ZF"): "jne",
    ("jc", "CF"): "jc", ("jc", "NCF"): "jnc", ("jc", "NZF"): "jnz",
    ("jnc", "CF"): "jnc", ("jnc", "NCF"): "jc", ("jnc", "NZF"): "jz",
    ("jn", "SF"): "js",
}
JUMP_TESTS = {"jeq": (Z, True), "jne": (Z, False), "jc": (C, True), "jnc": (C, False), "jn": (N, True)}


def translate_jump(translator, jump, state, bp):
    code = Code(translator, jump, state, JUMPS[jump.op], bp)
    op, target = jump.op, jump.target
    if op == "jmp":
        code.emit(f"jmp {target}")
        return code
    if op in JUMP_TESTS:
        flag, when_set = JUMP_TESTS[op]
        holding = code.need(flag)
        if holding in (0, 1):
            if (holding == 1) == when_set:
                code.emit(f"jmp {target}")
            return code
        code.emit(f"{JUMP_ON[(op, holding)]} {target}")
        return code
    # jge and jl: N xor V
    n, v = code.need(N), code.need(V)
    ge = op == "jge"
    if n == "SF" and v == "OF":
        code.emit(f"{'jge' if ge else 'jl'} {target}")
    elif n == "SF":
        # N xor V is N when V is 0, not N when V is 1
        taken_when_sf = (v == 1) == ge
        code.emit(f"{'js' if taken_when_sf else 'jns'} {target}")
    elif v == "OF":
        taken_when_of = (n == 1) == ge
        code.emit(f"{'jo' if taken_when_of else 'jno'} {target}")
    elif (n != v) != ge:
        code.emit(f"jmp {target}")
    return code
