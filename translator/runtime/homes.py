#!/usr/bin/env python3
"""Writes homes.h, which the hand-written 8086 routines that follow the
MSP430's convention include: GNU as macros that move the MSP430 registers
between their homes (x86.HOME) and the places the routines' bodies keep
them in (ROUTINE_HOMES), so that a change of x86.HOME needs no edit of them.

    translator/runtime/homes.py OUT

The bodies name 8086 registers, as the 8086 requires of mul, div, the string
instructions and addresses; FROM_HOMES at a routine's entry and TO_HOMES at
its exit (RET_TO_HOMES for both and the ret) are empty while x86.HOME is
ROUTINE_HOMES, and otherwise a parallel move of every register whose place
differs. A body that other routines call too lies behind CALLED_FROM_HOMES,
which calls it between the two moves (and is empty in the same case). Code that calls translated code or a routine from such a body
wraps the call in TO_HOMES and FROM_HOMES. OUT is written only when its
text changes, so that nothing is assembled again for nothing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.dont_write_bytecode = True

import x86  # noqa: E402

# Where the routines' bodies keep each MSP430 register: the map they were
# written for; the registers not named are the words __msp_rN.
ROUTINE_HOMES = {12: "bx", 13: "cx", 14: "dx", 10: "si", 9: "di"}
REGISTERS = range(4, 16)


def place(homes, reg):
    return "%" + homes[reg] if reg in homes else x86.MEMORY_HOME.format(reg)


def parallel_move(moves):
    """The instructions that give every destination of moves {dst: src} its
    source's value at once. A word of memory is one register's alone, so it
    ends a chain and lies on no cycle: a cycle is of registers, and xchg
    turns it."""
    pending = {dst: src for dst, src in moves.items() if dst != src}
    lines = []
    while pending:
        ready = sorted(dst for dst in pending if dst not in pending.values())
        if ready:
            dst = ready[0]
            lines.append(f"mov {pending.pop(dst)}, {dst}")
            continue
        dst = sorted(pending)[0]
        src = pending.pop(dst)
        lines.append(f"xchg {src}, {dst}")
        # what dst held is in src now
        pending = {d: (src if s == dst else s) for d, s in pending.items()}
        pending = {d: s for d, s in pending.items() if d != s}
    return lines


def moves(from_homes, to_homes):
    return {place(to_homes, r): place(from_homes, r) for r in REGISTERS}


def header(home):
    same = all(place(home, r) == place(ROUTINE_HOMES, r) for r in REGISTERS)
    words = sorted({x86.MEMORY_HOME.format(r) for r in REGISTERS
                    if (r in home) != (r in ROUTINE_HOMES)})
    out = ["// Written by translator/runtime/homes.py from x86.HOME; not to be edited.",
           f"// x86.HOME: {', '.join(f'r{r} {home[r].upper()}' for r in sorted(home))}",
           f"        .set    HOMES_ARE_ROUTINE_HOMES, {1 if same else 0}"]
    out += [f"        .comm   {w}, 2, 2" for w in words]
    for name, lines in (("FROM_HOMES", parallel_move(moves(home, ROUTINE_HOMES))),
                        ("TO_HOMES", parallel_move(moves(ROUTINE_HOMES, home)))):
        out.append(f"        .macro  {name}")
        out += [f"        {line}" for line in lines]
        out.append("        .endm")
    out += ["        .macro  RET_TO_HOMES", "        TO_HOMES", "        ret", "        .endm"]
    # a routine's entry from translated code, before a body that its neighbours call too
    out.append("        .macro  CALLED_FROM_HOMES body")
    if not same:
        out += ["        FROM_HOMES", "        call    \\body", "        RET_TO_HOMES"]
    out.append("        .endm")
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    text = header(x86.HOME)
    try:
        with open(argv[0], encoding="utf-8") as f:
            if f.read() == text:
                return 0
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(argv[0])), exist_ok=True)
    with open(argv[0], "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
