"""The oracle: each case's body run by mspdebug's MSP430 simulator, and the
cross-check of our encoder against LLVM's MSP430 assembler.

For each case mspdebug loads one image: the data area, a block with r4 to
r15, SP and SR, and the code: a prologue that loads them, the body, and a
jump to itself at the end. It steps one more time than the
body has instructions (every jump in a body goes forward, so none runs
twice; the extra steps spin at the end), and shows the registers and the
data area. Loading the registers from memory costs one step each, where a
"set" costs mspdebug as much as the whole run of a case.
"""

import os
import re
import subprocess
import concurrent.futures
import tempfile

import cases as K
import msp430


def llvm_tool(name):
    """An LLVM tool of clang's own release, beside clang's real file (Debian's llvm-N and lld-N)."""
    import shutil
    clang = shutil.which("clang++")
    return os.path.join(os.path.dirname(os.path.realpath(clang)), name) if clang else name

REG_BLOCK = K.DATA_END                   # r4..r15, SP, SR, after the data area
CODE = REG_BLOCK + 0x20                  # the prologue and the body, after them
NO_STACK_SP = 0xFF00                     # SP in a case that does not use it
PROLOGUE = [f"mov\t&{REG_BLOCK + 2 * (reg - 4)}, r{reg}" for reg in range(4, 16)] + \
    [f"mov\t&{REG_BLOCK + 24}, r1", f"mov\t&{REG_BLOCK + 26}, r2"]


def resolve(value, labels):
    return labels[value] if isinstance(value, str) else value


PATTERN = bytes(K.pattern(K.DATA + i) for i in range(256))


def initial_memory(case, labels):
    memory = bytearray(PATTERN)
    for addr, size, value in case.patches:
        value = resolve(value, labels)
        memory[addr - K.DATA] = value & 0xFF
        if size == 2:
            memory[addr - K.DATA + 1] = value >> 8 & 0xFF
    return memory


PROLOGUE_CODE = msp430.assemble(PROLOGUE, CODE)[0]


def image(case):
    """(bytes from the data area on, steps, end address, the data area as it begins) of a case."""
    lines = list(case.oracle_body or case.body) + [".Lfx_end:", "jmp\t.Lfx_end"]
    code, labels, starts = msp430.assemble(lines, CODE + len(PROLOGUE_CODE), {"fx_data": K.DATA})
    code = PROLOGUE_CODE + code
    starts = PROLOGUE + starts
    regs = [resolve(case.regs[reg], labels) for reg in range(4, 16)]
    regs += [case.sp if case.sp is not None else NO_STACK_SP, case.sr]
    block = b"".join((value & 0xFFFF).to_bytes(2, "little") for value in regs)
    initial = bytes(initial_memory(case, labels))
    data = initial + block.ljust(CODE - REG_BLOCK, b"\0") + code
    return data, len(starts) + 1, labels[".Lfx_end"], initial


REGS = re.compile(r"\(\s*(PC|SP|SR|R\d+):\s*([0-9a-f]+)\)")
DUMP = re.compile(r"^\s+([0-9a-f]{5}):((?: [0-9a-f]{2}){1,16})")


def run_batch(batch, directory, results=None):
    commands = []
    ends = {}
    for case in batch:
        data, steps, end, initial = image(case)
        path = os.path.join(directory, f"{case.id}.bin")
        with open(path, "wb") as f:
            f.write(data)
        ends[case.id] = (end, initial)
        commands += [f"load_raw {path} {K.DATA:#x}", f"set pc {CODE:#x}", f"step {steps}", f"md {K.DATA:#x} 256"]
    results = {} if results is None else results
    out = subprocess.run(["mspdebug", "-q", "sim"], input="\n".join(commands) + "\n", capture_output=True,
                         text=True, timeout=600).stdout
    blocks = out.split("Done, ")[1:]
    if len(blocks) != len(batch):
        raise RuntimeError(f"mspdebug gave {len(blocks)} results for {len(batch)} cases")
    for case, block in zip(batch, blocks):
        dump_at = block.find(f"{K.DATA:05x}:")
        regs = {}
        for name, value in REGS.findall(block[:dump_at]):
            regs[name] = int(value, 16)
        memory = bytearray()
        for line in block[dump_at - 8:].splitlines():
            match = DUMP.match(line)
            if match and K.DATA <= int(match.group(1), 16) < K.DATA_END:
                memory += bytes.fromhex(match.group(2))
        end, initial = ends[case.id]
        results[case.id] = {
            "regs": {reg: regs[f"R{reg}"] for reg in range(4, 16)},
            "sp": regs["SP"], "sr": regs["SR"], "arrived": regs["PC"] == end,
            "memory": bytes(memory[:256]), "initial": initial,
        }
    return results


def run(all_cases, jobs=2):
    """The oracle's state after each case, by case id: registers, SP, SR, memory."""
    results = {}
    # thousands of small files: in memory where the machine has it
    where = "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None
    with tempfile.TemporaryDirectory(prefix="fx-oracle-", dir=where) as directory:
        batches = [batch for batch in (all_cases[i::jobs] for i in range(jobs)) if batch]
        # processes, not threads: building the images and reading mspdebug's answers is Python's work too
        with concurrent.futures.ProcessPoolExecutor(len(batches)) as pool:
            for part in pool.map(run_batch, batches, [directory] * len(batches)):
                results.update(part)
    return results


# --- our encoder against LLVM's

def llvm_text(line):
    """A line as LLVM's assembler reads it the same way: a number in symbolic
    mode it takes as the offset itself, not as the address (the guide's
    meaning), so the number becomes fx_data plus an offset."""
    mnemonic, _, rest = line.strip().replace("\t", " ").partition(" ")
    ops = []
    for op in K.split_operands(rest):
        if re.fullmatch(r"0x[0-9a-fA-F]+|\d+", op):
            op = f"fx_data+{int(op, 0) - K.DATA}"
        ops.append(op)
    return f"\t{mnemonic}\t{', '.join(ops)}"


def crosscheck(all_cases, work):
    """Each body line that LLVM's assembler takes, assembled by it and by us at
    the same address: (lines compared, lines LLVM refuses, mismatches)."""
    batch, address = [], 0x4000
    compared, refused, mismatches = 0, set(), []
    for case in all_cases:
        # each case's labels its own
        text = [line.replace(".L_", f".Lc{case.id}_") for line in case.body]
        code, _, starts = msp430.assemble(text, address, {"fx_data": K.DATA})
        if address + len(code) > K.DATA:
            result = crosscheck_batch(batch, work)
            compared, refused, mismatches = compared + result[0], refused | result[1], mismatches + result[2]
            batch, address = [], 0x4000
            code, _, starts = msp430.assemble(text, address, {"fx_data": K.DATA})
        instructions = [line for line in text if not line.strip().endswith(":")]
        ends = starts[1:] + [address + len(code)]
        batch.append((text, [(line, start, code[start - address:end - address])
                             for line, start, end in zip(instructions, starts, ends)]))
        address += len(code)
    if batch:
        result = crosscheck_batch(batch, work)
        compared, refused, mismatches = compared + result[0], refused | result[1], mismatches + result[2]
    return compared, sorted(refused), mismatches


def crosscheck_batch(batch, work, origin=0x4000):
    source = os.path.join(work, "llvm.s")
    ours = [entry for _, entries in batch for entry in entries]

    def write(skip):
        """The batch as LLVM's input, the instructions of skip as our words; the
        line number of each instruction."""
        numbers = {}
        out = ["\t.text"]
        index = 0
        for text, _ in batch:
            for line in text:
                if line.strip().endswith(":"):
                    out.append(line)
                    continue
                if index in skip:
                    words = ours[index][2]
                    out.append("\t.short " + ", ".join(f"{int.from_bytes(words[i:i + 2], 'little'):#06x}"
                                                      for i in range(0, len(words), 2)))
                else:
                    out.append(llvm_text(line))
                numbers[len(out)] = index
                index += 1
        out += ['\t.section .fxdata,"aw",@progbits', "fx_data:", "\t.space 256", ""]
        with open(source, "w") as f:
            f.write("\n".join(out))
        return numbers

    numbers = write(set())
    first = subprocess.run([llvm_tool("llvm-mc"), "-triple=msp430", "-filetype=obj", source, "-o", "/dev/null"],
                           capture_output=True, text=True)
    skip = {numbers[int(n)] for n in re.findall(r"llvm\.s:(\d+):\d+: error", first.stderr) if int(n) in numbers}
    write(skip)
    obj, elf, binary = (os.path.join(work, name) for name in ("llvm.o", "llvm.elf", "llvm.bin"))
    subprocess.run([llvm_tool("llvm-mc"), "-triple=msp430", "-filetype=obj", source, "-o", obj], check=True,
                   capture_output=True)
    # LLD 21 and later want the image base named when the sections lie below 64 KB
    subprocess.run([llvm_tool("ld.lld"), "-m", "msp430elf", "--image-base=0", f"-Ttext={origin:#x}",
                    f"--section-start=.fxdata={K.DATA:#x}", "-e", "0", obj, "-o", elf],
                   check=True, capture_output=True)
    subprocess.run([llvm_tool("llvm-objcopy"), "-O", "binary", "--only-section=.text", elf, binary], check=True)
    with open(binary, "rb") as f:
        theirs = f.read()
    mismatches = []
    for index, (line, start, words) in enumerate(ours):
        got = theirs[start - origin:start - origin + len(words)]
        if index not in skip and got != words:
            mismatches.append((line.strip(), words.hex(" "), got.hex(" ")))
    return len(ours) - len(skip), {ours[i][0].strip() for i in skip}, mismatches
