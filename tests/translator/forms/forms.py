#!/usr/bin/env python3
"""The forms test of the MSP430-to-8086 translator.

    forms.py chunks                        the names of the DOS programs the cases fill
    forms.py generate DIR                  their MSP430 assembly in DIR, and DIR/cases.json
    forms.py oracle DIR RESULTS            the oracle's results (mspdebug), and our
                                           encoder checked against LLVM's assembler
    forms.py check DIR RESULTS OUTPUT...   the DOS programs' output against them
    forms.py coverage DIR ASSEMBLY...      whether the forms a compiler wrote are
                                           all among the cases

generate writes one file of cases for each program; a case that the
translator refuses (tried alone, in this process) goes into none, and check
counts it as a mismatch.
"""

import argparse
import json
import os
import re
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
# nothing written beside the sources, ours or the translator's
sys.dont_write_bytecode = True

import cases as K  # noqa: E402

sys.path.insert(0, os.path.join(HERE, ".."))
import refusals as R  # noqa: E402

# the 8086 bytes the cases of one program may take, roughly: it must end below the data area
CHUNK_BUDGET = 44 * 1024
# what the MSP430 side of a case weighs, in 8086 bytes, roughly: the frame, each
# instruction, each bit read
FRAME_BYTES, LINE_BYTES, READ_BYTES, RECORD_BYTES = 8, 9, 9, 30


def weight(case):
    lines = len([line for line in case.body if not line.strip().endswith(":")])
    return FRAME_BYTES + LINE_BYTES * lines + READ_BYTES * len(case.reads) + RECORD_BYTES + 4 * len(case.patches)


def chunked(all_cases):
    """The cases in groups, one for each DOS program."""
    chunks, current, size = [], [], 0
    for case in all_cases:
        if current and size + weight(case) > CHUNK_BUDGET:
            chunks.append(current)
            current, size = [], 0
        current.append(case)
        size += weight(case)
    if current:
        chunks.append(current)
    return chunks


def program_name(index):
    return f"FORMS{index + 1}"


# --- the DOS side of a case

def local(text, case):
    return text.replace(".L_", f".Lfx{case.id}_")


def bit_reads(case):
    """The status bits into fx_bits: C bit 0, Z bit 1, N bit 2, and bit 3 for N xor V."""
    n, out = case.id, []
    if "V" in case.reads and "N" not in case.reads:
        raise ValueError(f"case {n}: V is read through jge, which needs N")
    if "C" in case.reads:
        out += [f"\tjnc\t.Lfx{n}_c", "\tbis.b\t#1, &fx_bits", f".Lfx{n}_c:"]
    if "Z" in case.reads:
        out += [f"\tjne\t.Lfx{n}_z", "\tbis.b\t#2, &fx_bits", f".Lfx{n}_z:"]
    if "N" in case.reads:
        out += [f"\tjn\t.Lfx{n}_n", f"\tjmp\t.Lfx{n}_p", f".Lfx{n}_n:", "\tbis.b\t#4, &fx_bits", f".Lfx{n}_p:"]
    if "V" in case.reads:
        out += [f"\tjge\t.Lfx{n}_v", "\tbis.b\t#8, &fx_bits", f".Lfx{n}_v:"]
    return out


def case_code(case):
    out = [f"fx_case_{case.id}:"]
    out.append(f"\tmov\t#{case.sr}, r2" if case.sr_path == "const" else f"\tmov\tr{case.sr_reg}, r2")
    if case.sp is not None:
        out.append(f"\tmov\t#{case.sp}, r1")
    for line in case.body:
        out.append(local(line, case) if line.strip().endswith(":") else "\t" + local(line.strip(), case))
    out += bit_reads(case)
    out.append("\tbr\t#fx_finish")
    return out


def word(value, case):
    return local(value, case) if isinstance(value, str) else str(value & 0xFFFF)


def case_record(case):
    words = [str(case.id), f"fx_case_{case.id}"] + [word(case.regs[reg], case) for reg in range(4, 16)]
    words.append(str(len(case.patches)))
    for addr, size, value in case.patches:
        words += [str(size << 8 | addr - K.DATA), word(value, case)]
    return "\t.word\t" + ", ".join(words)


HEADER = ["\t.text", "\t.globl\tfx_data", f"\t.set\tfx_data, {K.DATA:#x}"]


def program_text(chunk):
    out = list(HEADER)
    for case in chunk:
        out += case_code(case)
    out += ["", '\t.section\t.rodata.fx_table,"a",@progbits', "\t.globl\tfx_pattern", "fx_pattern:"]
    pattern = [K.pattern(K.DATA + i) for i in range(256)]
    out += ["\t.byte\t" + ", ".join(str(b) for b in pattern[i:i + 16]) for i in range(0, 256, 16)]
    out += ["\t.p2align\t1", "\t.globl\tfx_table", "fx_table:"]
    out += [case_record(case) for case in chunk]
    out += ["\t.word\t0, 0", ""]
    return "\n".join(out)


def refusal(case, translate, error_type):
    """The translator's message when it refuses this case alone (or fails on it), or None."""
    text = "\n".join(HEADER + case_code(case) + ["\t.section\t.rodata", f"\t.word\tfx_case_{case.id}", ""])
    try:
        translate(text)
    except error_type as error:
        lines = text.splitlines()
        return f"{error.message} (at: {lines[error.line - 1].strip()})"
    except Exception as error:         # the translator's own failure, reported as such
        return f"the translator fails: {type(error).__name__}: {error}"
    return None


def refusals(translate, error_type):
    """Each input the translator must refuse (tests/translator/refusals.py), with what it did."""
    out = []
    for case in R.CASES:
        frame = HEADER + ["fx_refusal:", "\tmov\t#0, r2"]
        body = [text if text.endswith(":") else "\t" + text for text in case.lines]
        text = "\n".join(frame + body + ["\tbr\t#fx_finish", "\t.section\t.rodata", "\t.word\tfx_refusal", ""])
        want = len(frame) + case.line
        try:
            translate(text)
            ok, what = False, "translated"
        except error_type as error:
            ok = error.line == want and case.says in error.message
            what = f"refused at line {error.line - len(frame)} of the body: {error.message}"
        except Exception as error:       # the translator's own failure is no refusal
            ok, what = False, f"the translator fails: {type(error).__name__}: {error}"
        out.append({"body": R.written(case), "line": case.line, "says": case.says, "ok": ok, "what": what})
    return out


def generate(directory):
    sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "translator"))
    import msp430_to_8086 as translator
    from isa import TranslateError

    all_cases = K.all_cases()
    refused = {}
    for case in all_cases:
        message = refusal(case, translator.translate_text, TranslateError)
        if message:
            refused[case.id] = message
    chunks = chunked(all_cases)
    os.makedirs(directory, exist_ok=True)
    names = {f"{program_name(i).lower()}.s" for i in range(len(chunks))}
    for name in os.listdir(directory):
        if re.fullmatch(r"forms\d+\.s", name) and name not in names:
            os.remove(os.path.join(directory, name))
    manifest = []
    for index, chunk in enumerate(chunks):
        kept = [case for case in chunk if case.id not in refused]
        write_if_changed(os.path.join(directory, f"{program_name(index).lower()}.s"), program_text(kept))
        for case in chunk:
            entry = case.to_json()
            entry["program"] = program_name(index)
            if case.id in refused:
                entry["refused"] = refused[case.id]
            manifest.append(entry)
    write_if_changed(os.path.join(directory, "cases.json"), json.dumps(manifest, indent=0))
    write_if_changed(os.path.join(directory, "refusals.json"),
                     json.dumps(refusals(translator.translate_text, TranslateError), indent=0))


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path) as f:
            if f.read() == text:
                return
    with open(path, "w") as f:
        f.write(text)


# --- the comparison

LINE = re.compile(r"^(\d+)((?: [0-9A-F]{4}){14}) ([0-9A-F]+)((?: P?[0-9A-F]+=[0-9A-F]+)*)\s*$")


def read_output(paths):
    """Each case's result from the DOS programs' output, and the sum lines."""
    results, sums = {}, {}
    for path in paths:
        with open(path, encoding="latin-1") as f:
            for line in f:
                line = line.rstrip("\r\n")
                match = LINE.match(line)
                if match:
                    words = [int(w, 16) for w in match.group(2).split()]
                    memory, psp = {}, {}
                    for pair in match.group(4).split():
                        offset, value = pair.split("=")
                        if offset.startswith("P"):
                            psp[int(offset[1:], 16)] = int(value, 16)
                        else:
                            memory[int(offset, 16)] = int(value, 16)
                    results[int(match.group(1))] = {
                        "regs": dict(zip(range(4, 16), words[:12])), "sp": words[12], "saved_sp": words[13],
                        "bits": int(match.group(3), 16), "memory": memory, "psp": psp}
                elif "cases, sum" in line:
                    sums[os.path.basename(path)] = line.strip()
    return results, sums


def case_from(entry):
    fields = {k: v for k, v in entry.items() if k in K.Case.__dataclass_fields__}
    case = K.Case(**fields)
    case.regs = {int(k): v for k, v in case.regs.items()}
    case.patches = [tuple(p) for p in case.patches]
    return case


def expected_bits(case, sr):
    return {bit: bool(sr & K.__dict__[bit]) for bit in case.reads}


def dos_bits(case, bits):
    got = {"C": bool(bits & 1), "Z": bool(bits & 2), "N": bool(bits & 4)}
    got["V"] = got["N"] != bool(bits & 8)
    return {bit: got[bit] for bit in case.reads}


def memory_changes(memory, initial, sp, case):
    """The bytes that changed, as the DOS driver shows them: none below SP in the stack part."""
    below = sp - K.DATA if K.STACK <= sp <= K.DATA_END else K.STACK - K.DATA
    out = {}
    for i in range(256):
        if memory[i] != initial[i] and not (K.STACK - K.DATA <= i < below):
            out[i] = memory[i]
    return out


def compare(case, want, got):
    import oracle

    """The differences between the oracle's state and the DOS program's, as lines."""
    problems = []
    if not want["arrived"]:
        problems.append("the oracle did not reach the end of the body")
    for reg in range(4, 16):
        if reg in case.ignore_regs:
            continue
        if want["regs"][reg] != got["regs"][reg]:
            problems.append(f"r{reg}: expected {want['regs'][reg]:04X}, got {got['regs'][reg]:04X}")
    if case.sp is not None:
        if want["sp"] != got["sp"]:
            problems.append(f"SP: expected {want['sp']:04X}, got {got['sp']:04X}")
    else:
        moved = (got["sp"] - got["saved_sp"]) & 0xFFFF
        want_moved = (want["sp"] - oracle.NO_STACK_SP) & 0xFFFF
        if moved != want_moved:
            problems.append(f"SP moved by {moved:04X}, expected {want_moved:04X}")
    expected = expected_bits(case, want["sr"])
    actual = dos_bits(case, got["bits"])
    for bit in case.reads:
        if expected[bit] != actual[bit]:
            problems.append(f"{bit}: expected {int(expected[bit])}, got {int(actual[bit])}")
    want_mem = memory_changes(want["memory"], want["initial"], want["sp"], case)
    for offset in case.ignore_mem:
        want_mem.pop(offset - K.DATA, None)
    got_mem = {k: v for k, v in got["memory"].items() if k + K.DATA not in case.ignore_mem}
    for offset in sorted(set(want_mem) | set(got_mem)):
        # below the SP it began with, a PC keeps nothing: only what the body wrote there counts
        if case.sp is not None and K.STACK <= K.DATA + offset < case.sp and offset not in want_mem:
            continue
        w = want_mem.get(offset, want["initial"][offset])
        g = got_mem.get(offset, want["initial"][offset])
        if w != g:
            problems.append(f"byte {K.DATA + offset:04X}: expected {w:02X}, got {g:02X}")
    for offset, value in sorted(got["psp"].items()):
        problems.append(f"byte {offset:04X} (of the PSP), outside the data area: written with {value:02X}")
    return problems


def describe(case):
    lines = [f"case {case.id} ({case.table}: {case.form}), in {case.program}: "
             + "; ".join(" ".join(line.split()) for line in case.body)]
    regs = " ".join(f"r{r}={v:04X}" if isinstance(v, int) else f"r{r}={v}" for r, v in case.regs.items())
    lines.append(f"  from {regs}, SR={case.sr:04X} ({'mov #SR, r2' if case.sr_path == 'const' else f'mov r{case.sr_reg}, r2'})"
                 + (f", SP={case.sp:04X}" if case.sp is not None else ""))
    if case.patches:
        lines.append("  memory " + " ".join(f"{a:04X}={v:0{2 * s}X}" if isinstance(v, int) else f"{a:04X}={v}"
                                            for a, s, v in case.patches))
    if case.why:
        lines.append(f"  the oracle runs {'; '.join(case.oracle_body)}: {case.why}")
    return lines


def load_cases(directory):
    with open(os.path.join(directory, "cases.json")) as f:
        entries = json.load(f)
    all_cases = []
    for entry in entries:
        case = case_from(entry)
        case.program = entry["program"]
        case.refused = entry.get("refused")
        all_cases.append(case)
    return all_cases


def run_oracle(directory, path, crosscheck=True):
    """The oracle's results, and the encoder's cross-check against LLVM, into path."""
    import oracle

    all_cases = load_cases(directory)
    out = {}

    def encoder():
        with tempfile.TemporaryDirectory(prefix="fx-llvm-") as work:
            compared, refused, mismatches = oracle.crosscheck(all_cases, work)
        out["encoder"] = {"compared": compared, "refused": refused, "mismatches": mismatches}

    # LLVM's assembler and linker while mspdebug runs
    thread = threading.Thread(target=encoder)
    if crosscheck:
        thread.start()
    results = oracle.run([case for case in all_cases if not case.refused])
    if crosscheck:
        thread.join()
        if "encoder" not in out:
            raise RuntimeError("the encoder's cross-check against LLVM did not run to its end")
    out["results"] = {str(k): dict(v, memory=v["memory"].hex(), initial=v["initial"].hex())
                      for k, v in results.items()}
    with open(path, "w") as f:
        json.dump(out, f)


def check(directory, oracle_path, outputs):
    all_cases = load_cases(directory)
    with open(oracle_path) as f:
        oracle_out = json.load(f)
    failures = 0
    if "encoder" in oracle_out:
        encoder = oracle_out["encoder"]
        print(f"encoder: {encoder['compared']} instructions encoded as LLVM's assembler does, "
              f"{len(encoder['refused'])} that it refuses encoded by ours alone")
        for line, ours, theirs in encoder["mismatches"]:
            print(f"ENCODER {line}: ours {ours}, LLVM's {theirs}")
        failures += len(encoder["mismatches"])
    want = {}
    for key, value in oracle_out["results"].items():
        value["regs"] = {int(r): v for r, v in value["regs"].items()}
        value["memory"], value["initial"] = bytes.fromhex(value["memory"]), bytes.fromhex(value["initial"])
        want[int(key)] = value
    got, sums = read_output(outputs)
    failed = 0
    by_form = {}
    for case in all_cases:
        if case.refused:
            print(f"REFUSED case {case.id} ({case.table}: {case.form}), in {case.program}: "
                  + "; ".join(" ".join(line.split()) for line in case.body))
            print(f"  {case.refused}")
            problems = True
        else:
            if case.id not in got:
                problems = ["no result: its program stopped before it or did not run"]
            else:
                problems = compare(case, want[case.id], got[case.id])
            if problems:
                print("MISMATCH " + "\n".join(describe(case)))
                for problem in problems:
                    print(f"  {problem}")
        if problems:
            failed += 1
            key = ("refused" if case.refused else "wrong", case.form)
            by_form[key] = by_form.get(key, 0) + 1
    with open(os.path.join(directory, "refusals.json")) as f:
        refused = json.load(f)
    wrong = [r for r in refused if not r["ok"]]
    for r in wrong:
        print(f"NOT REFUSED {r['body']}")
        print(f"  line {r['line']} must be refused, saying \"{r['says']}\"; {r['what']}")
    print(f"refusals: {len(refused) - len(wrong)} of {len(refused)} inputs refused as they must be")
    failures += len(wrong)
    if by_form:
        print("mismatches by form (refused or failed on by the translator, or wrong under DOS):")
        for (kind, form), count in sorted(by_form.items(), key=lambda item: (-item[1], item[0])):
            print(f"  {count:5} {kind:7} {form}")
    forms = len({case.form for case in all_cases})
    print(f"forms test: {forms} forms in {len(all_cases)} cases, {failed} mismatches"
          + (f", {failures} encoder mismatches" if failures else ""))
    print(f"forms: {len(all_cases) - failed} passed, {failed + failures} failed")
    return failed + failures == 0


def emitted_forms(path):
    """The forms of the instructions in a file of MSP430 assembly, each with its first line."""
    found = {}
    with open(path) as f:
        for raw in f:
            line = raw.split(";")[0].strip()
            while re.match(r"^[A-Za-z_.$][\w.$]*:", line):
                line = line.split(":", 1)[1].strip()
            if line and not line.startswith("."):
                found.setdefault(K.form_of(line), line)
    return found


def coverage(directory, paths):
    """Whether every form the compiler wrote into paths is among the cases'."""
    tested = {K.form_of(line) for case in load_cases(directory) for line in case.body
              if not line.strip().endswith(":")}
    untested = 0
    for path in paths:
        found = emitted_forms(path)
        for form, line in sorted(found.items()):
            if form not in tested:
                print(f"UNTESTED {form}, as in {path}: {line}")
                untested += 1
        print(f"compiler's forms: {len(found)} in {path}, {len(found) - sum(f not in tested for f in found)} tested")
    return untested == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    sub.add_parser("chunks")
    g = sub.add_parser("generate")
    g.add_argument("directory")
    o = sub.add_parser("oracle")
    o.add_argument("directory")
    o.add_argument("output")
    o.add_argument("--no-llvm", action="store_true", help="no cross-check of the encoder against LLVM")
    v = sub.add_parser("coverage")
    v.add_argument("directory")
    v.add_argument("assembly", nargs="+")
    c = sub.add_parser("check")
    c.add_argument("directory")
    c.add_argument("oracle")
    c.add_argument("outputs", nargs="+")
    args = parser.parse_args()
    if args.command == "chunks":
        print(";".join(program_name(i) for i in range(len(chunked(K.all_cases())))))
        return 0
    if args.command == "generate":
        generate(args.directory)
        return 0
    if args.command == "coverage":
        return 0 if coverage(args.directory, args.assembly) else 1
    if args.command == "oracle":
        run_oracle(args.directory, args.output, not args.no_llvm)
        return 0
    return 0 if check(args.directory, args.oracle, args.outputs) else 1


if __name__ == "__main__":
    sys.exit(main())
