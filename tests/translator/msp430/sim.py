#!/usr/bin/env python3
"""Whole programs on the MSP430 simulator: clang's MSP430 assembly, the very
files the translator gets, assembled by llvm-mc, linked by ld.lld with this
folder's start-up, DOS services and helper routines, and run by Debian's
mspdebug simulator until the program returns from dos_main.

  sim.py prepare DIR
      the start-up, dos.c and helpers.c compiled for MSP430 into DIR, once
      for all the runs that use DIR
  sim.py run DIR OUT FILE.s... [--tail TEXT] [--timeout S]
      the program linked and run: OUT gets the bytes it wrote to standard
      output, OUT.state one line, "ok STATUS" or what went wrong:
      sim-large (the link found no room), sim-link, sim-departs (a form on
      which mspdebug departs from TI's guide), sim-timeout, sim-fault (the
      program stopped elsewhere than its end)

TEXT is the command tail (after the program's name, " 1" for " 1").
"""

import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def llvm_tool(name):
    """An LLVM tool of clang's own release, beside clang's real file."""
    clang = shutil.which("clang++")
    return os.path.join(os.path.dirname(os.path.realpath(clang)), name) if clang else name


# mspdebug 0.22 departs from TI's guide (SLAU144) on these forms (see
# tests/translator/forms/README.md); a program that holds one cannot be
# judged here. clang writes none of them.
DEPARTURES = [
    (re.compile(r"^push(\.w)?\s+(r1|sp)$"), "push sp, which mspdebug pushes as it was before the decrement"),
    (re.compile(r"^push\.b\s"), "push.b, for which mspdebug writes a word"),
    (re.compile(r"^\w+\.b\s.*@(r1|sp)\+"), "@sp+ in a byte operation, which mspdebug steps by 1, not 2"),
    (re.compile(r"^pop\.b\s"), "pop.b, @sp+ in a byte operation, which mspdebug steps by 1, not 2"),
    (re.compile(r"^(inc|dec)(\.w)?\s+(r1|sp)$"), "an odd step of SP, which mspdebug keeps odd"),
    (re.compile(r"^(add|sub)(\.w)?\s+#(-?\d*[13579]|-?0x[0-9a-f]*[13579bdf]),\s*(r1|sp)$"),
     "an odd step of SP, which mspdebug keeps odd"),
]


def departures(path):
    """(line number, line, why) of each form in the file that mspdebug runs otherwise than the guide."""
    found = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            text = line.split(";")[0].strip().lower()
            for pattern, why in DEPARTURES:
                if pattern.search(text):
                    found.append((number, line.strip(), why))
    return found


def run_tool(args):
    result = subprocess.run(args, capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def prepare(directory):
    os.makedirs(directory, exist_ok=True)
    clang = shutil.which("clang++") or "clang"
    for name in ("helpers", "dos"):
        # -fno-builtin: no loop becomes a call of memcpy or memset
        subprocess.run([clang, "-x", "c", "--target=msp430", "-Os", "-ffreestanding", "-fno-builtin",
                        "-Wall", "-Wextra", "-Werror", "-S", os.path.join(HERE, f"{name}.c"),
                        "-o", os.path.join(directory, f"{name}.s")], check=True)
    for name in ("helpers", "dos", "start"):
        source = os.path.join(directory if name != "start" else HERE, f"{name}.s")
        subprocess.run([llvm_tool("llvm-mc"), "-triple=msp430", "-filetype=obj", source,
                        "-o", os.path.join(directory, f"{name}.o")], check=True)
    # the helpers must compute on their own: clang turns a loop of one into a
    # call of itself (memcpy's into memcpy) unless told not to; none may
    function, own_calls = None, []
    with open(os.path.join(directory, "helpers.s")) as f:
        for line in f:
            label = re.match(r"^([A-Za-z_]\w*):", line)
            if label:
                function = label.group(1)
            called = re.match(r"^\s+(?:call|br)\s+#(\w+)", line)
            if called and called.group(1) == function:
                own_calls.append(function)
    if own_calls:
        sys.exit(f"helpers.c: these call themselves: {sorted(set(own_calls))}")


def psp_source(tail):
    """The program segment prefix as DOS gives it: the tail's length at 80h,
    the tail and CR after it, no environment (a segment of 0 at 2Ch)."""
    data = bytearray(256)
    data[0x80] = len(tail)
    data[0x81:0x81 + len(tail)] = tail.encode("latin-1")
    data[0x81 + len(tail)] = 13
    return ("\t.section\t.data.psp,\"aw\",@progbits\n\t.globl\tpsp\npsp:\n" +
            "".join(f"\t.byte\t{', '.join(str(b) for b in data[i:i + 16])}\n" for i in range(0, 256, 16)))


def state(out, text):
    with open(out + ".state", "w") as f:
        f.write(text.replace("\n", " ").strip() + "\n")


LINE = re.compile(r"^@([0-9a-f]*)$|^=([0-9a-f]{4})$")


def run(directory, out, sources, tail="", timeout=60):
    for path in [out, out + ".state"]:
        if os.path.exists(path):
            os.remove(path)
    objects = []
    for index, source in enumerate(sources):
        found = departures(source)
        if found:
            number, line, why = found[0]
            return state(out, f"sim-departs {source}:{number}: {line}: {why}")
        obj = f"{out}.{index}.o"
        status, log = run_tool([llvm_tool("llvm-mc"), "-triple=msp430", "-filetype=obj", source, "-o", obj])
        if status:
            return state(out, f"sim-link llvm-mc: {log[:300]}")
        objects.append(obj)
    with open(out + ".psp.s", "w") as f:
        f.write(psp_source(tail))
    objects.append(out + ".psp.o")
    run_tool([llvm_tool("llvm-mc"), "-triple=msp430", "-filetype=obj", out + ".psp.s", "-o", objects[-1]])
    elf = out + ".elf"
    # LLD 21 and later want the image base named when the sections lie below 64 KB
    status, log = run_tool([llvm_tool("ld.lld"), "-m", "msp430elf", "--image-base=0", "--gc-sections",
                            "-T", os.path.join(HERE, "msp430.ld"), f"-Map={elf}.map", "-o", elf] + objects +
                           [os.path.join(directory, f"{name}.o") for name in ("start", "dos", "helpers")])
    for obj in objects:
        os.remove(obj)
    if status:
        if re.search(r"less than 8 KB|overflows|out of range|will not fit|exceeds", log):
            return state(out, f"sim-large {log.strip().splitlines()[0][:300]}")
        return state(out, f"sim-link {log.strip()[:400]}")
    # the address of sim_stop from the link map: VMA, LMA, size, alignment, name
    with open(elf + ".map") as f:
        stop = re.search(r"^\s*([0-9a-f]+)\s+[0-9a-f]+\s+[0-9a-f]+\s+\d+\s+sim_stop$", f.read(), re.M).group(1)
    commands = f"simio add console out\nprog {elf}\nsetbreak 0x{stop}\nrun\n"
    try:
        result = subprocess.run(["mspdebug", "-q", "sim"], input=commands, capture_output=True,
                                text=True, errors="replace", timeout=timeout)
    except subprocess.TimeoutExpired:
        return state(out, f"sim-timeout still running on the simulator after {timeout} s")
    data = bytearray()
    status = None
    for line in result.stdout.splitlines():
        match = LINE.match(line)
        if match and match.group(1) is not None and status is None:
            data += bytes.fromhex(match.group(1))
        elif match and match.group(2) is not None:
            status = int(match.group(2), 16)
    with open(out, "wb") as f:
        f.write(data)
    pc = re.findall(r"\( PC: ([0-9a-f]+)\)", result.stdout)
    if status is None or not pc or int(pc[-1], 16) != int(stop, 16):
        where = f"at {pc[-1]}" if pc else "without a word"
        return state(out, f"sim-fault the simulator stopped {where}, not at the program's end "
                          f"({stop}): {result.stdout[-300:]}")
    return state(out, f"ok {status & 0xFF}")


def main(argv):
    if len(argv) >= 2 and argv[0] == "prepare":
        prepare(argv[1])
        return 0
    if len(argv) >= 4 and argv[0] == "run":
        args, tail, timeout = [], "", 60
        rest = argv[1:]
        while rest:
            item = rest.pop(0)
            if item == "--tail":
                tail = rest.pop(0)
            elif item == "--timeout":
                timeout = float(rest.pop(0))
            else:
                args.append(item)
        run(args[0], args[1], args[2:], tail, timeout)
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
