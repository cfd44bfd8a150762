"""translator/runtime/mspabi.S, read as text: what no run of its helpers can
show, because it depends on where the linker puts each one."""

import os
import re
import unittest

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "..")
RUNTIME = os.path.join(ROOT, "translator", "runtime", "mspabi.S")
# the hand-written routines that translated code calls
CALLED = (RUNTIME, os.path.join(ROOT, "src", "dos", "dos_calls.S"))
START = os.path.join(ROOT, "src", "dos", "start.S")


def code_sections(text):
    """[(section name, [instructions])] of each .text section, labels and comments cut."""
    found = []
    for chunk in re.split(r"^\s*\.section\s+", text, flags=re.M)[1:]:
        name = chunk.split(",")[0].strip()
        if not name.startswith(".text"):
            continue
        instructions = []
        for line in chunk.splitlines()[1:]:
            code = re.sub(r"^\w+:\s*", "", line.split("//")[0].strip())
            if code and not code.startswith("."):
                instructions.append(code)
        found.append((name, instructions))
    return found


class SectionEnds(unittest.TestCase):
    def test_no_helper_runs_on_into_the_next_section(self):
        # ld --gc-sections decides what follows each section: one that runs off its end
        # runs whatever that is, which may do nothing harmful in one program and not the next
        with open(RUNTIME, encoding="utf-8") as f:
            sections = code_sections(f.read())
        self.assertGreater(len(sections), 20)
        for name, instructions in sections:
            with self.subTest(section=name):
                self.assertTrue(instructions, "no instruction")
                # RET_TO_HOMES (homes.h) ends in ret
                self.assertIn(instructions[-1].split()[0], ("ret", "jmp", "RET_TO_HOMES"), instructions[-1])


def section_labels(text):
    """{section name: (its labels, whether one is .globl)} of each .text section."""
    found = {}
    for chunk in re.split(r"^\s*\.section\s+", text, flags=re.M)[1:]:
        name = chunk.split(",")[0].strip()
        if name.startswith(".text"):
            found[name] = (re.findall(r"^(\w+):", chunk, flags=re.M), bool(re.search(r"^\s*\.globl\b", chunk, flags=re.M)))
    return found


class Homes(unittest.TestCase):
    def test_every_routine_moves_the_registers_from_their_homes_and_back(self):
        # FROM_HOMES and TO_HOMES (homes.h) are empty while x86.HOME is the map the
        # routines are written in: only a change of the map would show one left out
        for path in CALLED:
            with open(path, encoding="utf-8") as f:
                text = f.read()
            sections = code_sections(text)
            labels = section_labels(text)
            entered = {label for name, instructions in sections if instructions[0] == "FROM_HOMES"
                       for label in labels[name][0]}
            for name, instructions in sections:
                ops = [i.split()[0] for i in instructions]
                with self.subTest(file=os.path.basename(path), section=name):
                    if ops[0] == "FROM_HOMES":
                        self.assertNotIn("ret", ops, "a ret that leaves the registers where the body keeps them")
                        continue
                    self.assertNotIn("RET_TO_HOMES", ops, "moved back, never moved there")
                    if labels[name][1] and ops[0] != "CALLED_FROM_HOMES":
                        # a door into a routine that moves them itself
                        self.assertEqual(ops[-1], "jmp", "called from translated code without FROM_HOMES")
                        self.assertIn(instructions[-1].split()[1], entered)

    def test_the_start_takes_the_status_from_its_home(self):
        with open(START, encoding="utf-8") as f:
            (_, instructions), = code_sections(f.read())
        calls = [i for i, code in enumerate(instructions) if code.split()[0] == "call"]
        self.assertTrue(calls)
        for i in calls:
            self.assertEqual(instructions[i + 1], "FROM_HOMES", instructions[i])


if __name__ == "__main__":
    unittest.main()
