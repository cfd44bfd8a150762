#!/usr/bin/env python3
"""Turns the user part of README.md into the plain ASCII text of the DOS package.

Usage: readme_to_txt.py README.md OUTPUT.TXT

The part taken lies between a line that begins with BEGIN_MARK and one that
begins with END_MARK. Headings become underlined lines, paragraphs and list
items are wrapped at 78 columns, tables are laid out in columns, code blocks
are kept as they are, and inline markup is dropped (a code span of several
words is put in double quotes). Lines end in CR LF. Any
character that is not printable ASCII is refused, and so is anything that
cannot fit in 79 columns, since DOS screens wrap at 80.
"""
import os
import re
import sys
import textwrap

BEGIN_MARK = "<!-- SILOSET.TXT begins"
END_MARK = "<!-- SILOSET.TXT ends"
WRAP = 78
MAX_LINE = 79
NO_BREAK = "\x01"  # stands for a blank inside a code span until wrapping is done


class ConversionError(Exception):
    pass


def user_part(lines, name):
    """The lines between the two marks, each with its 1-based line number."""
    begin = next((i for i, line in enumerate(lines) if line.startswith(BEGIN_MARK)), None)
    end = next((i for i, line in enumerate(lines) if line.startswith(END_MARK)), None)
    if begin is None or end is None or end < begin:
        raise ConversionError(f"{name}: needs a line beginning '{BEGIN_MARK}' and, after it, "
                              f"one beginning '{END_MARK}'")
    start = begin
    while "-->" not in lines[start]:  # the begin mark's comment may run over several lines
        start += 1
        if start >= end:
            raise ConversionError(f"{name}:{begin + 1}: the begin mark's comment is not closed")
    part = [(number + 1, lines[number]) for number in range(start + 1, end)]
    for number, line in part:
        for column, char in enumerate(line, 1):
            if not " " <= char <= "~":
                raise ConversionError(f"{name}:{number}:{column}: character {ord(char):#04x} is not "
                                      f"printable ASCII; the DOS text must be plain ASCII")
    return part


def plain(text):
    """Inline Markdown to plain text: code spans, links, emphasis and escapes."""
    pieces = re.split(r"(`[^`]*`)", text)
    out = []
    for piece in pieces:
        if piece.startswith("`") and piece.endswith("`") and len(piece) >= 2:
            span = piece[1:-1]
            # a span of several words (a command, a message) is quoted so that it stands out
            out.append(('"' + span + '"' if " " in span.strip() else span).replace(" ", NO_BREAK))
            continue
        piece = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", piece)
        piece = re.sub(r"\*\*(\S(?:.*?\S)?)\*\*", r"\1", piece)
        piece = re.sub(r"(?<![\w*])\*(\S(?:.*?\S)?)\*(?![\w*])", r"\1", piece)
        piece = re.sub(r"\\([!-/:-@\[-`{-~])", r"\1", piece)
        out.append(piece)
    return "".join(out)


def wrap(text, first="", rest=""):
    words = " ".join(plain(text).split())
    wrapped = textwrap.wrap(words, width=WRAP, initial_indent=first, subsequent_indent=rest,
                            break_long_words=False, break_on_hyphens=False)
    return [line.replace(NO_BREAK, " ") for line in wrapped]


def table(rows, number):
    cells = [[plain(cell.strip()).replace(NO_BREAK, " ") for cell in row.strip().strip("|").split("|")]
             for row in rows]
    if len(cells) < 2 or not all(re.fullmatch(r":?-+:?", cell) for cell in cells[1]):
        raise ConversionError(f"line {number}: a table needs a header row and a |---| row under it")
    del cells[1]
    columns = max(len(row) for row in cells)
    cells = [row + [""] * (columns - len(row)) for row in cells]
    widths = [max(len(row[c]) for row in cells) for c in range(columns)]
    width = sum(widths) + 2 * (columns - 1)
    if width > MAX_LINE:
        raise ConversionError(f"line {number}: the table is {width} columns wide, more than {MAX_LINE}")
    indent = " " * min(2, MAX_LINE - width)

    def line(row):
        return (indent + "  ".join(cell.ljust(widths[c]) for c, cell in enumerate(row))).rstrip()

    return [line(cells[0]), line(["-" * w for w in widths])] + [line(row) for row in cells[1:]]


def code(block, number):
    while block and not block[-1].strip():
        block.pop()
    longest = max(len(line) for line in block)
    if longest > MAX_LINE:
        raise ConversionError(f"line {number}: a code line of {longest} characters cannot fit "
                              f"in {MAX_LINE} columns")
    indent = " " * min(4, MAX_LINE - longest)
    return [(indent + line).rstrip() for line in block]


def convert(part):
    """The plain text lines of the part, blocks separated by one empty line."""
    blocks = []
    i = 0
    while i < len(part):
        number, line = part[i]
        if not line.strip():
            i += 1
        elif line.lstrip().startswith("<!--"):
            while "-->" not in part[i][1]:
                i += 1
                if i >= len(part):
                    raise ConversionError(f"line {number}: comment not closed")
            i += 1
        elif re.match(r"#{1,6} ", line):
            level = len(line) - len(line.lstrip("#"))
            title = " ".join(plain(line.lstrip("#")).split()).replace(NO_BREAK, " ")
            blocks.append([title, ("=" if level <= 2 else "-") * len(title)])
            i += 1
        elif line.startswith("```"):
            block = []
            i += 1
            while i < len(part) and not part[i][1].startswith("```"):
                block.append(part[i][1])
                i += 1
            if i >= len(part):
                raise ConversionError(f"line {number}: code fence not closed")
            i += 1
            if block:
                blocks.append(code(block, number))
        elif line.startswith("    "):
            block = []
            while i < len(part) and (part[i][1].startswith("    ") or not part[i][1].strip()):
                block.append(part[i][1][4:])
                i += 1
            blocks.append(code(block, number))
        elif line.startswith("|"):
            rows = []
            while i < len(part) and part[i][1].startswith("|"):
                rows.append(part[i][1])
                i += 1
            blocks.append(table(rows, number))
        elif re.match(r"([-*+]|\d+\.) ", line):
            items = []
            while i < len(part) and part[i][1].strip():
                text = part[i][1]
                marker = re.match(r"([-*+]|\d+\.) ", text)
                if marker:
                    items.append([marker.group(1), text[marker.end():]])
                else:
                    items[-1][1] += " " + text.strip()
                i += 1
            lines = []
            for bullet, text in items:
                first = ("-" if bullet in "-*+" else bullet) + " "
                lines += wrap(text, first, " " * len(first))
            blocks.append(lines)
        else:
            text = []
            while i < len(part) and part[i][1].strip() and not re.match(r"(#{1,6} |```|\||<!--)", part[i][1]):
                text.append(part[i][1])
                i += 1
            blocks.append(wrap(" ".join(text)))
    out = []
    for block in blocks:
        if out:
            out.append("")
        out += block
    for line in out:
        if len(line) > MAX_LINE:
            raise ConversionError(f"the line '{line[:30]}...' is {len(line)} characters long; "
                                  f"a word or code span that long cannot be wrapped")
    return out


def main(argv):
    if len(argv) != 3:
        print("usage: readme_to_txt.py README.md OUTPUT.TXT", file=sys.stderr)
        return 2
    source, target = argv[1], argv[2]
    with open(source, encoding="latin-1", newline="") as f:
        lines = f.read().replace("\r\n", "\n").split("\n")
    try:
        text = convert(user_part(lines, source))
    except ConversionError as error:
        print(f"readme_to_txt: {error}", file=sys.stderr)
        return 1
    partial = target + ".part"
    with open(partial, "wb") as f:
        f.write("".join(line + "\r\n" for line in text).encode("ascii"))
    os.replace(partial, target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
