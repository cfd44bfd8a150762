"""Where each MSP430 status bit is held in the 8086's FLAGS, instruction by
instruction.

The 8086 keeps Z, N and V where the MSP430 does (ZF, SF, OF), but C only
sometimes: after a subtraction the MSP430's C is "no borrow", the 8086's CF
"borrow"; after AND, BIT and XOR the MSP430 sets C to not-Z, where the 8086
clears CF. So each bit has a holding, one of
    "CF", "ZF", "SF", "OF"   the 8086 flag of that name holds the bit
    "NCF"                    C is the inverse of CF
    "NZF"                    C is the inverse of ZF, and CF is 0
    0, 1                     the bit is known to be this value
    None                     not known: reading it is an error
"""

from isa import C, Z, N, V, FLAGS, SR_BIT

IN_FLAGS = ("CF", "NCF", "NZF", "ZF", "SF", "OF")

# What an 8086 instruction does to FLAGS, as the holdings it spoils.
SPOILS = {
    "none": frozenset(),
    "all": frozenset(IN_FLAGS),
    "nocf": frozenset({"ZF", "SF", "OF", "NZF"}),     # inc, dec
    "cfof": frozenset({"CF", "NCF", "NZF", "OF"}),    # rcl, rcr
}

UNKNOWN = {flag: None for flag in FLAGS}


def meet(a, b):
    """The holdings that two paths into one place agree on."""
    return {flag: a[flag] if a[flag] == b[flag] else None for flag in FLAGS}


def after_add():
    return {C: "CF", Z: "ZF", N: "SF", V: "OF"}


def after_sub():
    return {C: "NCF", Z: "ZF", N: "SF", V: "OF"}


def after_logic(v):
    """AND, BIT, XOR, SXT: the 8086's and, test or xor clear CF and OF."""
    return {C: "NZF", Z: "ZF", N: "SF", V: v}


def sr_flag(bits):
    """What a read of SR must make when only `bits` of the value count (bits.py): the one status
    bit they are, None for no bit at all, or False (bits None: not known) for the whole word."""
    if bits is None:
        return False
    if bits == 0:
        return None
    return next((flag for flag in FLAGS if SR_BIT[flag] == bits), False)


def sr_reads(bits):
    """The status bits that a read of SR reads, where only `bits` of its value count."""
    flag = sr_flag(bits)
    return frozenset(FLAGS) if flag is False else frozenset() if flag is None else frozenset({flag})
