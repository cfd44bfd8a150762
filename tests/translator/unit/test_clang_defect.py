"""tests/translator/clang_defect.py on small dumps of clang's MSP430 machine
code, in the form -print-after=codegenprepare,finalize-isel prints it, and on
what the installed clang makes of two small C programs."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))

import clang_defect  # noqa: E402

TOOL = os.path.join(os.path.dirname(__file__), "..", "clang_defect.py")


def dump(body, name="f", ir=""):
    """A dump of one function: its IR (as codegenprepare prints it), then its machine code."""
    return (f"*** IR Dump After CodeGen Prepare (codegenprepare) ***\n"
            f"define dso_local void @{name}() local_unnamed_addr #0 {{\n{ir}}}\n\n"
            "# *** IR Dump After Finalize ISel and expand pseudo-instructions (finalize-isel) ***:\n"
            f"# Machine code for function {name}: IsSSA, TracksLiveness\n"
            f"{body}\n# End machine code for function {name}.\n")


# the widened word stored whole, as in the reduced Csmith program
STORE = "  MOV16mr $sr, @g5, killed %10:gr16 :: (store (s16) into @g5)\n"
WIDEN = "  %10:gr16 = SUBREG_TO_REG 0, killed %9:gr8, %subreg.subreg_8bit, debug-location !7; a.c:6:18\n"
LOW_BYTE_OF_WORD = """\
  %0:gr16 = MOV16rm $sr, @g4 :: (dereferenceable load (s16) from @g4)
  %6:gr8 = COPY %0.subreg_8bit:gr16
"""


class Findings(unittest.TestCase):
    """Each dump's widenings: read whole with a high byte that may not be 0 (harmful), with only
    their low byte read (harmless), and for the harmful ones the word the byte was taken from."""

    CASES = [
        # (what it shows, the machine code, IR, harmful, harmless, a word of the source's reason)
        ("a select of a byte op and a word's low byte (the defect itself)",
         LOW_BYTE_OF_WORD + """\
  %7:gr8 = ADD8rr %6:gr8(tied-def 0), %6:gr8, implicit-def dead $sr
  CMP8ri %6:gr8, 64, implicit-def $sr
  JCC %bb.2, 2, implicit $sr

bb.1:
  successors: %bb.2(0x80000000); %bb.2(100.00%)

bb.2:
  %9:gr8 = PHI %7:gr8, %bb.1, %6:gr8, %bb.0
""" + WIDEN + STORE, "", 1, 0, "MOV16rm"),
        ("a word's low byte widened directly, returned",
         LOW_BYTE_OF_WORD + "  %9:gr8 = COPY %6:gr8\n" + WIDEN + "  $r12 = COPY %10:gr16\n  RET implicit $r12\n",
         "", 1, 0, "MOV16rm"),
        ("a shift loop that leaves a word's low byte as it is when the count is 0",
         LOW_BYTE_OF_WORD + """\
  %2:gr8 = MOV8rm $sr, @n
  JMP %bb.1

bb.1:
  %3:gr8 = PHI %6:gr8, %bb.0, %4:gr8, %bb.1
  %5:gr8 = PHI %2:gr8, %bb.0, %8:gr8, %bb.1
  %4:gr8 = ADD8rr %3:gr8(tied-def 0), %3:gr8, implicit-def dead $sr
  %8:gr8 = SUB8rc %5:gr8(tied-def 0), 1, implicit-def $sr
  JCC %bb.1, 1, implicit $sr

bb.2:
  %9:gr8 = PHI %6:gr8, %bb.0, %3:gr8, %bb.1
""" + WIDEN + STORE, "", 1, 0, "MOV16rm"),
        ("a byte argument as it came in r12",
         "  %9:gr8 = COPY $r12b\n" + WIDEN + STORE, "", 1, 0, "as it came"),
        ("a byte returned by a call that does not zero-extend it",
         """\
  CALLi @get, implicit-def $r12, implicit $sp
  %9:gr8 = COPY $r12b
""" + WIDEN + STORE, "  %1 = tail call i8 @get()\n", 1, 0, "not zeroext"),
        ("a zero-extended byte of a call, but taken after r12 was written again",
         """\
  CALLi @get, implicit-def $r12, implicit $sp
  $r12 = COPY %3:gr16
  %9:gr8 = COPY $r12b
""" + WIDEN + STORE, "  %1 = tail call zeroext i8 @get()\n", 1, 0, "as it came"),
        ("a byte of an undefined value",
         "  %9:gr8 = IMPLICIT_DEF\n" + WIDEN + STORE, "", 1, 0, "IMPLICIT_DEF"),
        ("the widened word passed on by an addition and a PHI before it is stored",
         LOW_BYTE_OF_WORD + "  %9:gr8 = COPY %6:gr8\n" + WIDEN + """\
  %11:gr16 = nuw ADD16rc %10:gr16(tied-def 0), 1, implicit-def dead $sr

bb.1:
  %12:gr16 = PHI %11:gr16, %bb.0, %12:gr16, %bb.1
  MOV16mr $sr, @g5, %12:gr16
""", "", 1, 0, "MOV16rm"),
        ("the widened word's status bits read after an addition",
         LOW_BYTE_OF_WORD + "  %9:gr8 = COPY %6:gr8\n" + WIDEN + """\
  %11:gr16 = ADD16rr %10:gr16(tied-def 0), %10:gr16, implicit-def $sr
  JCC %bb.1, 1, implicit $sr
""", "", 1, 0, "MOV16rm"),
        ("a PHI of a value that the dump does not define",
         "  %7:gr8 = MOV8rc 0\n  %9:gr8 = PHI %7:gr8, %bb.0, %8:gr8, %bb.1\n" + WIDEN + STORE, "", 1, 0, "no definition"),
        ("a byte op's result",
         "  %8:gr8 = MOV8rm $sr, @b\n  %9:gr8 = ADD8rc %8:gr8(tied-def 0), 1, implicit-def dead $sr\n" + WIDEN + STORE,
         "", 0, 0, None),
        ("a select of byte loads and a constant",
         """\
  %7:gr8 = MOV8rm $sr, @b
  %8:gr8 = MOV8rc 1
  %12:gr16 = MOV16rm $sr, @p
  %13:gr8 = MOV8rn %12:gr16
  %14:gr16 = MOV16rm $sr, @q
  %15:gr8, %16:gr16 = MOV8rp %14:gr16
  JCC %bb.2, 2, implicit $sr

bb.1:

bb.2:
  %9:gr8 = PHI %7:gr8, %bb.0, %8:gr8, %bb.1, %13:gr8, %bb.1, %15:gr8, %bb.1
""" + WIDEN + STORE, "", 0, 0, None),
        ("a shift loop of byte ops alone",
         """\
  %6:gr8 = MOV8rm $sr, @b
  JMP %bb.1

bb.1:
  %3:gr8 = PHI %6:gr8, %bb.0, %4:gr8, %bb.1
  %4:gr8 = RRA8r %3:gr8(tied-def 0), implicit-def $sr
  JCC %bb.1, 1, implicit $sr

bb.2:
  %9:gr8 = PHI %6:gr8, %bb.0, %4:gr8, %bb.1
""" + WIDEN + STORE, "", 0, 0, None),
        ("the low byte of a word loaded with mov.b",
         "  %0:gr16 = MOVZX16rm8 $sr, @b\n  %9:gr8 = COPY %0.subreg_8bit:gr16\n" + WIDEN + STORE, "", 0, 0, None),
        ("the low byte of a byte op's result widened before",
         """\
  %7:gr8 = XOR8rc %6:gr8(tied-def 0), -1, implicit-def dead $sr
  %6:gr8 = MOV8rm $sr, @b
  %8:gr16 = SUBREG_TO_REG 0, %7:gr8, %subreg.subreg_8bit
  %9:gr8 = COPY %8.subreg_8bit:gr16
""" + WIDEN + STORE, "", 0, 0, None),
        ("a byte that a call returns zero-extended",
         """\
  ADJCALLSTACKDOWN 0, 0, implicit-def dead $sp, implicit-def dead $sr, implicit $sp
  CALLi @get, implicit-def dead $r11, implicit-def $r12, implicit $sp
  ADJCALLSTACKUP 0, 0, implicit-def dead $sp, implicit-def dead $sr, implicit $sp
  %5:gr8 = COPY $r12b
  %6:gr8 = MOV8rc 0

bb.1:
  %9:gr8 = PHI %5:gr8, %bb.0, %6:gr8, %bb.0
""" + WIDEN + STORE, "  %1 = tail call zeroext i8 @get() #3, !dbg !9\n", 0, 0, None),
        ("a word's low byte widened, then sign-extended by sxt",
         LOW_BYTE_OF_WORD + "  %9:gr8 = COPY %6:gr8\n" + WIDEN + """\
  %11:gr16 = SEXT16r %10:gr16(tied-def 0), implicit-def dead $sr
  MOV16mr $sr, @g5, %11:gr16
""", "", 0, 1, None),
        ("a word's low byte widened, added to, and its low byte stored",
         LOW_BYTE_OF_WORD + "  %9:gr8 = COPY %6:gr8\n" + WIDEN + """\
  %11:gr16 = nuw ADD16rc %10:gr16(tied-def 0), 1, implicit-def dead $sr
  %12:gr8 = COPY %11.subreg_8bit:gr16
  MOV8mr $sr, @b, %12:gr8
""", "", 0, 1, None),
    ]

    def test_each_dump(self):
        for what, body, ir, harmful, harmless, source in self.CASES:
            with self.subTest(what):
                found, fine, functions = clang_defect.scan(dump(body, ir=ir))
                self.assertEqual(functions, 1)
                self.assertEqual((len(found), len(fine)), (harmful, harmless))
                for finding in found:
                    self.assertEqual(finding.function, "f")
                    self.assertEqual(finding.widening.location, "a.c:6:18")
                    self.assertEqual(finding.chain[0][1], "%9")
                    self.assertIn(source, finding.chain[-1][2])
                    self.assertTrue(finding.reader)

    # the word whose low byte is widened, made of a word with a high byte (%1) and one without (%2)
    WORDS = [
        # (the word's definition, whether its high byte may not be 0)
        ("MOV16rc 1", False),
        ("MOV16ri 200", False),
        ("MOV16ri 300", True),
        ("MOV16ri @g4", True),
        ("MOV16rm $sr, @g4", True),
        ("MOVZX16rr8 %7:gr8", False),
        ("ZEXT16r %1:gr16(tied-def 0)", False),
        ("AND16ri %1:gr16(tied-def 0), 255, implicit-def dead $sr", False),
        ("AND16ri %1:gr16(tied-def 0), -256, implicit-def dead $sr", True),
        ("AND16rr %1:gr16(tied-def 0), %2:gr16, implicit-def dead $sr", False),
        ("AND16rr %1:gr16(tied-def 0), %1:gr16, implicit-def dead $sr", True),
        ("AND16rm %2:gr16(tied-def 0), $sr, @g4", False),
        ("AND16rm %1:gr16(tied-def 0), $sr, @g4", True),
        # 1 & ~x, as clang makes a comparison's result from SR
        ("BIC16rr %2:gr16(tied-def 0), %1:gr16, implicit-def dead $sr", False),
        ("BIC16rr %1:gr16(tied-def 0), %2:gr16, implicit-def dead $sr", True),
        ("BIC16ri %1:gr16(tied-def 0), -256, implicit-def dead $sr", False),
        ("BIC16rc %1:gr16(tied-def 0), 1, implicit-def dead $sr", True),
        ("BIS16rr %2:gr16(tied-def 0), %2:gr16, implicit-def dead $sr", False),
        ("BIS16rr %2:gr16(tied-def 0), %1:gr16, implicit-def dead $sr", True),
        ("XOR16rc %2:gr16(tied-def 0), 8, implicit-def dead $sr", False),
        ("XOR16ri %2:gr16(tied-def 0), 256, implicit-def dead $sr", True),
        ("RRA16r %2:gr16(tied-def 0), implicit-def dead $sr", False),
        ("RRC16r %2:gr16(tied-def 0), implicit-def dead $sr, implicit $sr", True),
        ("SEXT16r %2:gr16(tied-def 0), implicit-def dead $sr", True),
        ("ADD16rr %2:gr16(tied-def 0), %2:gr16, implicit-def dead $sr", True),
        ("PHI %2:gr16, %bb.0, %2:gr16, %bb.1", False),
        ("PHI %2:gr16, %bb.0, %1:gr16, %bb.1", True),
    ]

    def test_the_word_whose_low_byte_is_widened(self):
        for word, dirty in self.WORDS:
            with self.subTest(word):
                body = ("  %1:gr16 = MOV16rm $sr, @w\n  %7:gr8 = MOV8rm $sr, @b\n  %2:gr16 = MOVZX16rm8 $sr, @b\n"
                        f"  %0:gr16 = {word}\n  %9:gr8 = COPY %0.subreg_8bit:gr16\n" + WIDEN + STORE)
                found, _, _ = clang_defect.scan(dump(body))
                self.assertEqual(len(found), int(dirty))

    def test_functions_are_apart(self):
        # the same vreg numbers in the next function are other values
        text = dump(LOW_BYTE_OF_WORD + "  %9:gr8 = COPY %6:gr8\n" + WIDEN + STORE, name="bad")
        text += dump("  %9:gr8 = MOV8rm $sr, @b\n" + WIDEN + STORE, name="good")
        found, _, functions = clang_defect.scan(text)
        self.assertEqual(functions, 2)
        self.assertEqual([f.function for f in found], ["bad"])

    def test_zeroext_is_the_callees_own(self):
        # a byte of another callee is not made clean by one that zero-extends
        body = "  CALLi @other, implicit-def $r12, implicit $sp\n  %9:gr8 = COPY $r12b\n" + WIDEN + STORE
        ir = "  %1 = call zeroext i8 @get()\n  %2 = call i8 @other()\n"
        found, _, _ = clang_defect.scan(dump(body, ir=ir))
        self.assertEqual(len(found), 1)
        ir = "  %1 = call zeroext i8 @get()\n  %2 = call i8 @get()\n"
        body = body.replace("@other", "@get")
        found, _, _ = clang_defect.scan(dump(body, ir=ir))
        self.assertEqual(len(found), 1, "one call of it that does not zero-extend")


class CodegenOptions(unittest.TestCase):
    """The options file as the build reads it: its lines but the comments, split into words."""

    def test_files(self):
        cases = [
            ("# why\n-Oz\n", ["-Oz"]),
            ("-Oz\n# a note\n-mllvm -regalloc=pbqp\n\n-mllvm  -x\n",
             ["-Oz", "-mllvm", "-regalloc=pbqp", "-mllvm", "-x"]),
            ("# only notes\n", []),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "options")
            for text, words in cases:
                with self.subTest(text=text):
                    with open(path, "w") as f:
                        f.write(text)
                    self.assertEqual(clang_defect.codegen_options(path), words)


class CommandLine(unittest.TestCase):
    """Its exit status: 1 with the defect, 0 without, 2 when it cannot tell; the report names the line."""

    def run_tool(self, *args):
        return subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True)

    def test_dumps(self):
        bad = dump(LOW_BYTE_OF_WORD + "  %9:gr8 = COPY %6:gr8\n" + WIDEN + STORE, name="_Z4funcv")
        cases = [
            # (the dump, the status, words of the output)
            (bad, 1, ["a.c:6:18: in func(): %10 = SUBREG_TO_REG", "MOV16rm", "read whole by: MOV16mr"]),
            (dump("  %9:gr8 = MOV8rm $sr, @b\n" + WIDEN + STORE), 0, ["0 byte(s)", "0 harmless"]),
            ("*** IR Dump After CodeGen Prepare (codegenprepare) ***\n", 2, ["no machine code"]),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "dump.txt")
            for text, status, words in cases:
                with self.subTest(status=status):
                    with open(path, "w") as f:
                        f.write(text)
                    done = self.run_tool(path)
                    self.assertEqual(done.returncode, status, done.stdout + done.stderr)
                    for word in words:
                        self.assertIn(word, done.stdout + done.stderr)


# the smallest program that shows the defect, in C
with open(os.path.join(os.path.dirname(__file__), "..", "clang_defect.c")) as f:
    SELECT_OF_A_WORDS_BYTE = f.read()


@unittest.skipUnless(shutil.which("clang"), "no clang")
class InstalledClang(unittest.TestCase):
    """What this machine's clang makes, in the form the tool reads: the defect where a word's
    byte is selected; none where the byte is a byte variable's."""

    def compile(self, source, *args):
        with tempfile.TemporaryDirectory() as tmp:
            c = os.path.join(tmp, "t.c")
            with open(c, "w") as f:
                f.write(source)
            bc = os.path.join(tmp, "t.bc")
            subprocess.run(["clang", "--target=msp430", "-Oz", "-gline-tables-only", "-c", "-emit-llvm", c, "-o", bc], check=True)
            s = os.path.join(tmp, "t.s")
            # as the DOS build compiles the whole program, with the options it reads
            subprocess.run(["clang", "--target=msp430", *clang_defect.codegen_options(), "-S", bc, "-o", s],
                           check=True)
            return subprocess.run([sys.executable, TOOL, *args, bc, "--same-as", s], capture_output=True, text=True)

    def test_the_defect_in_clangs_code(self):
        # clang 14 to 21 have it; a clang without it fails here, and then this test says 0
        done = self.compile(SELECT_OF_A_WORDS_BYTE)
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        # named at the line of the store of the widened byte
        line = SELECT_OF_A_WORDS_BYTE.splitlines().index("    g5 = shift_left(v, 2);") + 1
        self.assertIn(f"t.c:{line}:", done.stdout.splitlines()[0])
        self.assertIn(": in f: %", done.stdout)
        self.assertIn("COPY %", done.stdout)
        self.assertIn("read whole by: MOV16mr", done.stdout)

    def test_a_byte_variable_is_clean(self):
        done = self.compile(SELECT_OF_A_WORDS_BYTE.replace("int32_t g4", "uint8_t g4"))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_the_compile_must_be_the_builds(self):
        with tempfile.TemporaryDirectory() as tmp:
            c = os.path.join(tmp, "t.c")
            with open(c, "w") as f:
                f.write(SELECT_OF_A_WORDS_BYTE)
            bc, s = os.path.join(tmp, "t.bc"), os.path.join(tmp, "t.s")
            subprocess.run(["clang", "--target=msp430", "-Oz", "-gline-tables-only", "-c", "-emit-llvm", c, "-o", bc], check=True)
            subprocess.run(["clang", "--target=msp430", "-O0", "-S", bc, "-o", s], check=True)
            done = subprocess.run([sys.executable, TOOL, bc, "--same-as", s], capture_output=True, text=True)
            self.assertEqual(done.returncode, 2)
            self.assertIn("compiles it otherwise", done.stderr)


if __name__ == "__main__":
    unittest.main()
