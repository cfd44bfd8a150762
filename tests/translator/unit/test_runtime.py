"""translator/runtime/mspabi.S, read as text: what no run of its helpers can
show, because it depends on where the linker puts each one."""

import os
import re
import unittest

RUNTIME = os.path.join(os.path.dirname(__file__), "..", "..", "..", "translator", "runtime", "mspabi.S")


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
                self.assertIn(instructions[-1].split()[0], ("ret", "jmp"), instructions[-1])


if __name__ == "__main__":
    unittest.main()
