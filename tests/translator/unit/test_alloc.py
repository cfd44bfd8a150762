"""The register allocation (translator/alloc.py) on its own: when it renames a
function's values, what of the calling convention it keeps, and when it
leaves a function as it is. What the renamed code does is tested under DOS
against the MSP430 simulator (tests/translator/forms, arith, csmith)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "translator"))
sys.dont_write_bytecode = True

import alloc  # noqa: E402
import msp430_to_8086 as translator  # noqa: E402
import x86  # noqa: E402


def program_of(text):
    items = translator.group_saves(translator.parse(text))
    return items, translator.Program(items)


def allocation(text):
    items, program = program_of(text)
    return program, alloc.allocate(program, items)


def function(name, *lines, glob=False):
    """A function's text: its .type line, its label, its lines."""
    head = f"\t.globl {name}\n" if glob else ""
    return head + f"\t.type {name},@function\n{name}:\n" + "".join(
        line + "\n" if line.endswith(":") else f"\t{line}\n" for line in lines)


def text_of(*functions):
    return "\t.text\n" + "".join(functions)


def names_at(program, result, line_text):
    """The renaming of the nodes whose MSP430 text is line_text, which is the same at each."""
    found = [result.renames.get(i, {}) for i, node in enumerate(program.nodes) if node.text == line_text]
    assert found and all(names == found[0] for names in found), line_text
    return found[0]


def code_of(out):
    return "\n".join(line for line in out.splitlines() if not line.lstrip().startswith("#"))


def refusal(program, result, name):
    return result.refused.get(program.label_node[name])


# a function whose pointer lives in a callee-saved register that has no 8086 register of its own
POINTER_IN_R6 = function("f", "push r10", "push r6", "mov r12, r6", "mov @r6+, r10", "add @r6+, r10",
                         "add @r6+, r10", "mov r10, r12", "pop r6", "pop r10", "ret", glob=True)


class Renames(unittest.TestCase):
    def test_the_busiest_value_gets_a_base_register(self):
        program, result = allocation(text_of(POINTER_IN_R6))
        # the pointer, named three times as a base and stepped three times, goes to SI or DI
        moved = names_at(program, result, "mov r12, r6")[6]
        self.assertEqual(x86.home_of(moved)[0], "reg")
        self.assertIn(x86.home_of(moved)[1], x86.BASES)
        for line in ("mov @r6+, r10", "add @r6+, r10"):
            self.assertEqual(names_at(program, result, line).get(6), moved)
        # the saves and restores keep their registers: the caller's values go back where they were
        groups = [i for i, node in enumerate(program.nodes) if isinstance(node, translator.Group)]
        self.assertEqual(len(groups), 2)
        self.assertFalse(set(groups) & set(result.renames))
        out = code_of(translator.translate_text(text_of(POINTER_IN_R6)))
        named = [line.split()[0] for line in out.splitlines() if "__msp_r6" in line]
        self.assertEqual(named, ["push", "pop", ".comm"])      # the save and the restore alone

    def test_a_move_between_values_that_share_a_register_is_dropped(self):
        # the pointer is the argument itself: "mov r12, r6" becomes nothing
        program, result = allocation(text_of(POINTER_IN_R6))
        self.assertEqual(names_at(program, result, "mov r12, r6"), {6: 12})
        out = translator.translate_text(text_of(POINTER_IN_R6))
        self.assertNotIn("# mov r12, r6", out)
        self.assertIn("# mov @r6+, r10  (as r6 r12)", out)

    def test_nothing_changes_where_it_would_cost_no_less(self):
        program, result = allocation(text_of(function("f", "mov @r12, r13", "add r13, r12", "ret", glob=True)))
        self.assertEqual(result.renames, {})
        self.assertEqual(refusal(program, result, "f"), "no coloring cheaper than its own")


class Convention(unittest.TestCase):
    """What the calling convention fixes, whatever the costs."""

    def test_a_value_kept_across_a_call_is_in_a_register_the_callee_keeps(self):
        # g reads no argument and changes r11 to r15: the pointer, which BX would suit best, is kept
        # across the call in a register that g keeps, and that f saves: r6 alone, since SI and DI hold
        # its caller's r10 and r9
        g = function("g", "clr r11", "clr r12", "clr r13", "clr r14", "clr r15", "ret")
        f = function("f", "push r6", "mov r12, r6", "call #g", "mov @r6+, r13", "add @r6+, r13", "add @r6+, r13",
                     "mov r13, r12", "pop r6", "ret", glob=True)
        program, result = allocation(text_of(g, f))
        self.assertEqual(result.args["g"], ())
        self.assertEqual(names_at(program, result, "mov @r6+, r13").get(6, 6), 6)
        self.assertNotIn(6, names_at(program, result, "mov r12, r6"))

    def test_the_arguments_of_a_call_keep_their_registers(self):
        # the arguments are built in r12 to r15 for the call: those webs are fixed, for a callee
        # elsewhere and for one of this file that the analysis does not follow (it reads all four)
        for callee in ("", function("h", "mov r15, r12", "br r13")):
            with self.subTest(callee=callee):
                program, result = allocation(text_of(callee, function(
                    "f", "push r6", "mov r12, r6", "mov @r6+, r13", "mov @r6+, r14", "mov @r6+, r15",
                    "mov @r6+, r12", "call #h", "pop r6", "ret", glob=True)))
                if callee:
                    self.assertEqual(result.args["h"], (12, 13, 14, 15))
                for line in ("mov @r6+, r13", "mov @r6+, r14", "mov @r6+, r15", "mov @r6+, r12"):
                    names = names_at(program, result, line)
                    self.assertEqual({r: c for r, c in names.items() if r != 6}, {}, line)
        # a callee of this file that reads r12 alone leaves r13 to r15 free (f's callers read nothing
        # after it, since nothing calls it): what is built there may move
        program, result = allocation(text_of(function("h", "mov @r12, r12", "ret"), function(
            "f", "push r6", "mov r12, r6", "mov @r6+, r13", "add @r6+, r13", "mov r13, 0(r6)",
            "mov @r6+, r12", "call #h", "pop r6", "ret")))
        self.assertEqual(result.args["h"], (12,))
        self.assertNotEqual(names_at(program, result, "add @r6+, r13"), {})

    def test_a_callee_that_reads_a_saved_register_at_its_entry_takes_it_as_an_argument(self):
        # h, as hand-written code may be, takes r8 and r9 besides r12; its run of pushes at the
        # entry (r10) and the registers a return hands back are no arguments
        h = function("h", "push r10", "mov r8, r10", "add r9, r10", "add r10, r12", "pop r10", "ret")
        f = function("f", "push r8", "push r9", "push r6", "mov r12, r6", "mov @r6+, r8", "mov @r6+, r9",
                     "mov @r6+, r12", "call #h", "pop r6", "pop r9", "pop r8", "ret")
        program, result = allocation(text_of(h, f))
        self.assertEqual(result.args["h"], (8, 9, 12))
        for line in ("mov @r6+, r8", "mov @r6+, r9"):
            names = names_at(program, result, line)
            self.assertEqual({r: c for r, c in names.items() if r != 6}, {}, line)

    def test_a_callee_that_reads_its_saves_slots_takes_the_saved_registers_as_arguments(self):
        # f passes a value in r10 to h, which pushes r10 at its entry; h's push is a save that
        # hands the value back alone only where nothing but its restore can read the slot
        reads = {
            "through SP": ["push r10", "mov 0(r1), r12", "pop r10", "ret"],
            "past an adjustment": ["push r10", "sub #4, r1", "mov.b 5(r1), r12", "add #4, r1", "pop r10", "ret"],
            "through a copy of SP": ["push r10", "mov r1, r13", "mov @r13, r12", "pop r10", "ret"],
            "by a pop into another register": ["push r10", "pop r12", "ret"],
            "by a restore that is read": ["push r10", "pop r10", "mov r10, r12", "ret"],
            "by a callee reading above its entry": ["push r10", "call #g", "pop r10", "ret"],
            "by a callee's pop above its entry": ["push r10", "call #k", "pop r10", "ret"],
            "by a return past the restores": ["push r10", "push r9", "pop r9", "ret"],
            "where SP's offset is not known": ["push r10", "tst r12", "jeq .Lh1", "push r12", ".Lh1:",
                                               "mov 2(r1), r12", "pop r10", "ret"],
        }
        private = {
            "below the slots": ["push r10", "sub #2, r1", "mov r12, 0(r1)", "mov @r1, r10", "add r10, r12",
                                "add #2, r1", "pop r10", "ret"],
            "restores that a branch reaches": ["push r10", "push r9", "tst r12", "jeq .Lh2", "clr r12", ".Lh2:",
                                               "pop r9", "pop r10", "ret"],
            "the arguments above the entry": ["push r10", "mov 4(r1), r12", "pop r10", "ret"],
            "by a callee reading its own arguments": ["push r10", "sub #2, r1", "mov r12, 0(r1)", "call #g",
                                                      "add #2, r1", "pop r10", "ret"],
        }
        g = function("g", "mov 2(r1), r12", "ret")
        # k takes its return address off, reads the word above it, and puts the address back
        k = function("k", "pop r13", "pop r12", "push r12", "push r13", "ret")
        f = function("f", "push r10", "push r6", "mov r12, r6", "mov @r6+, r10", "add @r6+, r10",
                     "add @r6+, r10", "call #h", "add r10, r12", "pop r6", "pop r10", "ret", glob=True)
        for proven, cases in ((False, reads), (True, private)):
            for how, lines in cases.items():
                with self.subTest(how=how):
                    program, result = allocation(text_of(g, k, function("h", *lines), f))
                    self.assertEqual(10 not in result.args["h"], proven)
                    if not proven:
                        self.assertEqual(names_at(program, result, "mov @r6+, r10").get(10, 10), 10)

    def test_a_saved_register_that_a_callee_may_hand_back_changed_is_read_after_the_call(self):
        # f reads r9 after calling h: where h may change r9, the value f reads is h's, in r9
        changed = {
            "written": ["mov r12, r9", "ret"],
            "by a pop into another register": ["push r10", "pop r9", "ret"],
            "by a save whose slot is written": ["push r9", "mov r12, 0(r1)", "pop r9", "ret"],
            "by its callee": ["call #g", "ret"],
            "by a tail branch after the restores": ["push r9", "pop r9", "br #g"],
        }
        kept = {"restored": ["push r9", "mov r12, r9", "pop r9", "ret"], "untouched": ["mov r12, r13", "ret"]}
        g = function("g", "mov r12, r9", "ret")
        f = function("f", "push r9", "push r6", "mov r12, r6", "mov @r6+, r9", "add @r6+, r9", "add @r6+, r9",
                     "call #h", "mov r9, r12", "pop r6", "pop r9", "ret", glob=True)
        for changes, cases in ((True, changed), (False, kept)):
            for how, lines in cases.items():
                with self.subTest(how=how):
                    program, result = allocation(text_of(g, function("h", *lines), f))
                    after = names_at(program, result, "mov r9, r12").get(9, 9)
                    before = names_at(program, result, "mov @r6+, r9").get(9, 9)
                    # h's value stays in r9; f's own value keeps one register across the call
                    self.assertTrue(after == 9 if changes else after == before)

    def test_what_a_function_reads_and_what_its_callers_read(self):
        g = function("g", "mov r13, r12", "add r14, r12", "ret")
        # f reads g's result; e calls g and drops it; k reaches g by a tail branch and is global
        f = function("f", "push r10", "call #g", "mov r12, r10", "mov r10, r12", "pop r10", "ret")
        e = function("e", "call #g", "clr r12", "ret")
        k = function("k", "br #g", glob=True)
        program, result = allocation(text_of(g, f, e))
        self.assertEqual(result.args["g"], (13, 14))
        self.assertEqual(result.args["f"], (13, 14))      # what it passes on to g
        self.assertEqual(result.results["g"], (12,))
        self.assertEqual(result.results["e"], ())
        # k is called from elsewhere: all four may be read after it, and so after g, which hands r15 back
        program, result = allocation(text_of(g, f, e, k))
        self.assertEqual(result.results["k"], (12, 13, 14, 15))
        self.assertEqual(result.results["g"], (12, 13, 14, 15))
        self.assertEqual(result.args["g"], (13, 14, 15))

    def test_a_function_named_as_data_or_called_through_a_pointer_may_be_read_whole(self):
        g = function("g", "mov r13, r12", "ret")
        for user in (function("f", "mov #g, r12", "call r12", "ret"),
                     function("f", "call #g", "ret") + '\t.section .rodata,"a",@progbits\n\t.short g\n\t.text\n'):
            with self.subTest(user=user):
                program, result = allocation(text_of(g, user))
                self.assertEqual(result.results["g"], (12, 13, 14, 15))

    def test_a_call_into_a_builtin_or_through_a_pointer_reads_r8_to_r15(self):
        # the 64-bit helpers take their first operand in r8 to r11, and hand-written code may call
        # them through a pointer; the other helpers take r12 to r15 alone
        for call, kept in (("call #__mspabi_divlli", True), ("call #__mspabi_mpyll", True),
                           ("call r4", True), ("call #__mspabi_divul", False)):
            with self.subTest(call=call):
                program, result = allocation(text_of(function(
                    "f", "push r8", "push r6", "push r4", "mov r12, r4", "mov r12, r6", "mov @r6+, r8",
                    "mov @r6+, r12", "mov @r6+, r13", call, "mov @r6+, r12", "pop r4", "pop r6", "pop r8",
                    "ret", glob=True)))
                names = names_at(program, result, "mov @r6+, r8")
                self.assertEqual(names.get(8, 8) == 8, kept, names)


class Refusals(unittest.TestCase):
    """A function the analysis cannot follow keeps its registers, whatever the costs."""

    CASES = [
        ("an indirect branch", ["br r13"]),
        ("reti", ["reti"]),
        ("a call through @Rn+", ["call @r13+", "ret"]),
        ("which is no function", ["call #.Lin", "ret", ".Lin:", "ret"]),
        ("which is no function", ["br #.Lin", ".Lin:", "ret"]),
    ]

    def test_each_keeps_the_function_as_it_is(self):
        for why, lines in self.CASES:
            with self.subTest(lines=lines):
                body = ("push r6", "mov r12, r6", "mov @r6+, r13", "add @r6+, r13", "add @r6+, r13",
                        "mov r13, r12", "pop r6") + tuple(lines)
                program, result = allocation(text_of(function("f", *body, glob=True)))
                self.assertIn(why, refusal(program, result, "f"))
                self.assertEqual(result.renames, {})

    def test_code_that_two_entries_reach(self):
        busy = ("push r6", "mov r12, r6", "mov @r6+, r13", "add @r6+, r13", "mov r13, r12", "pop r6")
        # f falls into g (as after a call that does not return); a label inside g has its address taken
        for text in (text_of(function("f", *busy, "call #abort"), function("g", *busy, "ret")),
                     text_of(function("f", *busy, "ret"), function("g", "mov #.Lt, r12", *busy, ".Lt:", "ret"))):
            with self.subTest(text=text):
                program, result = allocation(text)
                self.assertEqual(refusal(program, result, "g"), "code that another entry reaches too")
        program, result = allocation(text_of(function("f", *busy, "call #abort"), function("g", *busy, "ret")))
        self.assertEqual(result.renames, {})

    def test_code_that_is_no_function_is_left_alone(self):
        # no .type NAME,@function: not known to be entered only by a call
        text = "\t.text\nf:\n\tpush r6\n\tmov r12, r6\n\tmov @r6+, r13\n\tadd @r6+, r13\n\tpop r6\n\tret\n"
        program, result = allocation(text)
        self.assertEqual(result.renames, {})
        self.assertEqual(result.refused, {})


if __name__ == "__main__":
    unittest.main()
