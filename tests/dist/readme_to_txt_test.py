#!/usr/bin/env python3
"""The README to DOS text converter on small Markdown fixtures."""
import os
import subprocess
import sys
import tempfile
import unittest

CONVERTER = os.path.join(os.path.dirname(__file__), "..", "..", "cmake", "readme_to_txt.py")
BEGIN = "<!-- SILOSET.TXT begins: converted\nfrom here on. -->\n"
END = "<!-- SILOSET.TXT ends -->\n"


def run(markdown):
    """Exit status, output bytes (None on failure) and standard error of one conversion."""
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "README.md")
        target = os.path.join(folder, "OUT.TXT")
        with open(source, "wb") as f:
            f.write(markdown.encode("utf-8"))
        done = subprocess.run([sys.executable, CONVERTER, source, target], capture_output=True, text=True)
        output = None
        if os.path.exists(target):
            with open(target, "rb") as f:
                output = f.read()
        return done.returncode, output, done.stderr


class Conversion(unittest.TestCase):
    def converts(self, markdown, expected):
        status, output, error = run("# Top\n\nNot taken \u2554\n\n" + BEGIN + markdown + END + "\nAfter \u2557\n")
        self.assertEqual(status, 0, error)
        self.assertEqual(output, "".join(line + "\r\n" for line in expected).encode("ascii"))

    def test_markup_becomes_plain_text(self):
        cases = [
            ("headings", "## Using it\n\n### Limits\n", ["Using it", "========", "", "Limits", "------"]),
            ("inline markup", "Run `/S`, **not** *this*, see [the notes](http://x/y) \\*.\n",
             ["Run /S, not this, see the notes *."]),
            ("a code span of several words is quoted and not broken",
             "word " * 13 + "`SILOSET 1 2 /D14` runs.\n",
             ["word " * 12 + "word", '"SILOSET 1 2 /D14" runs.']),
            ("paragraph lines are joined and wrapped at 78",
             "a\nb\n" + "x" * 71 + " yy zz\n", ["a b " + "x" * 71 + " yy", "zz"]),
            ("list items hang under their bullet",
             "- first " + "w " * 40 + "\n  more\n- second\n",
             ["- first " + "w " * 34 + "w", "  " + "w " * 5 + "more", "- second"]),
            ("indented code keeps its lines", "Text:\n\n    SET A=1\n      X\n\nEnd.\n",
             ["Text:", "", "    SET A=1", "      X", "", "End."]),
            ("fenced code keeps its lines", "```\nIF ERRORLEVEL 1 GOTO ON\n```\n",
             ["    IF ERRORLEVEL 1 GOTO ON"]),
            ("a code line of 79 characters is not indented", "    " + "c" * 79 + "\n", ["c" * 79]),
            ("tables are laid out in columns",
             "| Switch | Meaning |\n|---|:--|\n| `/S` | status |\n| `/Dn` | depth **n** |\n",
             ["  Switch  Meaning", "  ------  -------", "  /S      status", "  /Dn     depth n"]),
            ("comments are dropped", "<!-- a note\nfor editors -->\nText.\n", ["Text."]),
        ]
        for name, markdown, expected in cases:
            with self.subTest(name):
                self.converts(markdown, expected)

    def test_refusals(self):
        cases = [
            ("no begin mark", "Text.\n" + END, "needs a line beginning"),
            ("no end mark", BEGIN + "Text.\n", "needs a line beginning"),
            ("a non-ASCII character", BEGIN + "ok\nCaf\u00e9\n" + END, ":4:4: character 0xc3"),
            ("a tab", BEGIN + "a\tb\n" + END, "character 0x09"),
            ("a code line too long for 79 columns", BEGIN + "    " + "c" * 80 + "\n" + END, "cannot fit"),
            ("a table too wide", BEGIN + "| " + "a" * 50 + " | " + "b" * 40 + " |\n|-|-|\n" + END, "columns wide"),
            ("a word too long to wrap", BEGIN + "x" * 80 + "\n" + END, "cannot be wrapped"),
            ("a fence not closed", BEGIN + "```\ncode\n" + END, "not closed"),
        ]
        for name, markdown, message in cases:
            with self.subTest(name):
                status, output, error = run(markdown)
                self.assertEqual(status, 1)
                self.assertIn(message, error)
                self.assertIsNone(output, "a refused conversion must leave no output file")


if __name__ == "__main__":
    unittest.main()
