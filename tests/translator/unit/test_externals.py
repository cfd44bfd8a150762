"""The registers that the routines outside a file read (translator/externals.py):
from LLVM declarations by the MSP430 calling convention, sure or left out, and
their use in the SR pass (bits.py) and the register allocation (alloc.py). That
the helpers' table reads no fewer registers than runtime/mspabi.S does is
tested by running clang's code that calls them (tests/translator/arith)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "translator"))
sys.dont_write_bytecode = True

import alloc  # noqa: E402
import externals  # noqa: E402
import msp430_to_8086 as translator  # noqa: E402
from test_alloc import function, names_at, program_of, text_of  # noqa: E402
from test_bits import demand, program  # noqa: E402

# (the parameters of a declaration, the registers a call reads, or None where not sure)
DECLARATIONS = [
    ("", ()),
    ("i16 noundef zeroext, i8* noundef, i16 noundef zeroext", (12, 13, 14)),
    ("ptr noundef nonnull align 2 dereferenceable(4) %p", (12,)),
    ("%struct.s* noundef", (12,)),
    ("i8 signext, i32, i16", (12, 13, 14, 15)),
    ("i64, i16", (12, 13, 14, 15)),
    # an i32 with one register left is split: its low word in r15
    ("i16, i16, i16, i32", (12, 13, 14, 15)),
    # an i64 that does not fit goes on the stack, the next i16 in the register it left
    ("i16, i64, i16", (12, 13)),
    ("i32, i32, i16", (12, 13, 14, 15)),
    ("i16, ...", None),
    ("%struct.s* byval(%struct.s) align 2", None),
    ("{ i16, i16 }", None),
    ("float", None),
    ("i1 zeroext", None),
    ("void (i16)* noundef", None),
]


# an SR read whose shifted copy in r15 is still there at a call of ext
AT_CALL = program(["tst r12", "mov r2, r15", "rra r15", "mov #1, r12", "bic r15, r12", "call #ext", "ret"])


class Declarations(unittest.TestCase):
    def test_the_registers_of_each_declaration(self):
        for params, want in DECLARATIONS:
            with self.subTest(params):
                self.assertEqual(externals.reads_of(params), want)

    def test_a_module_gives_only_the_routines_it_is_sure_of(self):
        module = "\n".join([
            "declare !dbg !9 dso_local void @dos_write(i16 noundef zeroext, i8* noundef, i16 noundef zeroext) #1",
            "declare dso_local zeroext i8 @dos_major_version() local_unnamed_addr #1",
            "declare dso_local i16 @printf(i8* noundef, ...) #1",
            "declare void @llvm.lifetime.start.p0i8(i64 immarg, i8* nocapture) #7",
            # a helper declared only so that its address may be taken
            "declare dso_local void @__ashldi3() #3",
            "declare dso_local void @_Exit(i16) #3",
            "define dso_local i16 @own(i16 %a) {"])
        self.assertEqual(externals.declared_reads(module), {"dos_write": (12, 13, 14), "dos_major_version": ()})


class Passes(unittest.TestCase):
    def test_a_routine_outside_with_one_argument_leaves_r15_dead(self):
        # r15 is dead at the call when ext reads r12 alone, live whole when ext is not known or
        # takes four arguments
        for reads, want in (({"ext": (12,)}, 0x0002), ({}, 0xFFFE), ({"ext": (12, 13, 14, 15)}, 0xFFFE),
                            ({"other": (12,)}, 0xFFFE)):
            with self.subTest(reads=reads):
                self.assertEqual(hex(demand(AT_CALL, {"main": [12]}, reads)), hex(want))
                out = translator.translate_text(AT_CALL, {"main": [12]}, reads)
                self.assertEqual("__msp_sr_get:" in out, want != 0x0002)

    def test_a_routine_outside_keeps_r4_to_r10_for_its_caller(self):
        # r10, which ext keeps, is read whole after the call
        text = program(["tst r12", "mov r2, r10", "call #ext", "mov r10, &out", "ret"])
        self.assertEqual(hex(demand(text, {"main": [12]}, {"ext": ()})), hex(0xFFFF))

    def test_a_helper_of_the_table_reads_its_operands(self):
        # __mspabi_mpyl reads r14:r15 besides r12:r13, __mspabi_divu r12 and r13 alone
        for helper, want in (("__mspabi_divu", 0x0002), ("__mspabi_mpyl", 0xFFFE)):
            with self.subTest(helper):
                self.assertEqual(hex(demand(AT_CALL.replace("#ext", "#" + helper), {"main": [12]},
                                            externals.HELPER_READS)), hex(want))
        # what the table says wins over what a caller says of a helper
        out = translator.translate_text(AT_CALL.replace("#ext", "#__mspabi_mpyl"), {"main": [12]},
                                        {"__mspabi_mpyl": (12,)})
        self.assertIn("__msp_sr_get:", out)

    def test_the_arguments_built_for_a_routine_outside(self):
        # what is built in r13 before a call of h may move where h reads r12 alone, and keeps r13
        # where h is not known, or varargs, which the declarations leave out
        f = function("f", "push r6", "mov r12, r6", "mov @r6+, r13", "add @r6+, r13", "mov r13, 0(r6)",
                     "mov @r6+, r12", "call #h", "pop r6", "ret")
        declared = externals.declared_reads("declare void @h(i16)\ndeclare void @v(i16, ...)")
        for outside, moves in ((declared, True), ({}, False),
                               (externals.declared_reads("declare void @h(i16, ...)"), False)):
            with self.subTest(outside=outside):
                items, program_ = program_of(text_of(f))
                result = alloc.allocate(program_, items, outside)
                self.assertEqual(names_at(program_, result, "add @r6+, r13") != {}, moves)


if __name__ == "__main__":
    unittest.main()
