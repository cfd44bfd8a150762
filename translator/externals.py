"""The argument registers of the routines a file calls but does not hold:
the run-time helpers of runtime/mspabi.S, from a table, and the C routines
written by hand, from their declarations in the program's LLVM module.

LLVM's MSP430 calling convention (MSP430ISelLowering.cpp, AnalyzeArguments)
gives each argument its parts in r12, r13, r14, r15 in turn: an i8, an i16
or a pointer one, an i32 two, an i64 four. An argument whose parts do not
fit in the registers left goes on the stack, but for an i32 with one left,
which is split: its low word in the last register. Varargs all go on the
stack. A declaration this cannot be sure of (varargs, a struct, an
attribute that moves an argument, a reserved name, which clang may call
as a helper whatever the declaration says) is left out: a call to it
reads everything, as a call to any routine not known; the table wins
over anything else said of a helper.
"""

import re

ARG_REGS = (12, 13, 14, 15)
# the helpers LLVM calls, as runtime/mspabi.S implements them (TI's EABI, SLAA534, and the
# MSP430_BUILTIN convention of the 64-bit ones: the first operand in r8 to r11)
HELPER_READS = {
    **{name: (12, 13) for name in ("__mspabi_mpyi", "__mspabi_divi", "__mspabi_divu",
                                    "__mspabi_remi", "__mspabi_remu")},
    **{name: (12, 13, 14, 15) for name in ("__mspabi_mpyl", "__mspabi_divli", "__mspabi_divul",
                                            "__mspabi_remli", "__mspabi_remul", "__mulosi4",
                                            "__mulodi4", "__ashldi3", "__lshrdi3", "__ashrdi3")},
    **{name: (12, 13, 14) for name in ("__mspabi_slll", "__mspabi_srll", "__mspabi_sral",
                                        "memcpy", "memmove", "memset")},
    **{name: tuple(range(8, 16)) for name in ("__mspabi_mpyll", "__mspabi_divull", "__mspabi_divlli",
                                               "__mspabi_remull", "__mspabi_remlli")},
}

DECLARE = re.compile(r"^declare\b[^@]*@([\w.$]+)\((.*)\)")
PARTS = {"i8": 1, "i16": 1, "ptr": 1, "i32": 2, "i64": 4}
# parameter attributes after which an argument is no longer one value in its registers
MOVED = {"byval", "inalloca", "preallocated", "inreg", "byref", "sret"}


def parts_of(param):
    """How many 16-bit registers a parameter of a declaration takes, or None where not sure."""
    words = re.sub(r"\([^)]*\)", "", param).split()
    if not words or any(word in MOVED for word in words):
        return None
    kind = words[0]
    if kind.endswith("*") and re.fullmatch(r"(i8|i16|i32|i64|%[\w.$]+)\**", kind):
        return 1
    return PARTS.get(kind)


def reads_of(params):
    """The registers a routine with these parameters (the text between a declaration's
    parentheses) reads, or None."""
    params = params.strip()
    if not params:
        return ()
    if "..." in params or any(c in params for c in "{}<>[]\""):
        return None
    reads, left = [], list(ARG_REGS)
    used_stack = False
    for param in params.split(","):
        parts = parts_of(param)
        if parts is None:
            return None
        if not used_stack and parts == 2 and len(left) == 1:
            reads.append(left.pop(0))
            used_stack = True
        elif parts <= len(left):
            reads += left[:parts]
            del left[:parts]
        else:
            used_stack = True
    return tuple(sorted(reads))


def reserved(name):
    """A name kept for the compiler and its library (_X, __x), which clang may call as a helper
    whatever a declaration of it says: a program may declare one only to take its address."""
    return name.startswith("__") or re.match(r"_[A-Z]", name) is not None and not name.startswith("_Z")


def declared_reads(text):
    """For each routine an LLVM module (as text) declares, the registers a call reads: only
    those it is sure of; the intrinsics, which are no calls, and the reserved names are left out."""
    out = {}
    for line in text.splitlines():
        match = DECLARE.match(line)
        if not match or match.group(1).startswith("llvm.") or reserved(match.group(1)):
            continue
        reads = reads_of(match.group(2))
        if reads is not None:
            out[match.group(1)] = reads
    return out
