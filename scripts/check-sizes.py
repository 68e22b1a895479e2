#!/usr/bin/env python3
"""Checks that the engine's functions and the tools' files stay small enough to read.

    scripts/check-sizes.py [--skip PATH]... [ROOT]

Lists every function defined in engine/ that is longer than 60 lines (from the first line of
its signature to its closing brace), and every source file under tools/ longer than 600 lines,
one line each, and exits 1 when there is any. A function that is a table of cases (a list of
rows, nothing to split) says so with a comment line holding "check-sizes: table" directly
above its signature. --skip leaves out one file (a path relative to ROOT); it may be given
more than once.

The reader is a small brace matcher for this project's clang-formatted C++: it drops comments,
string and character literals and preprocessor lines, and takes a block that opens at namespace
or class level behind a parenthesised head (and no "=" before the parenthesis) as a function.
"""

import os
import re
import sys

MAX_FUNCTION_LINES = 60
MAX_TOOL_FILE_LINES = 600
TABLE_MARKER = "check-sizes: table"
SOURCE_ENDINGS = (".cpp", ".h", ".hpp", ".cc")
SCOPE_HEAD = re.compile(r"^(?:\w+\s+)*(namespace|class|struct|union|enum)\b|^extern\s*$")
TEMPLATE_PREFIX = re.compile(r"^template\s*<")
ACCESS_LABEL = re.compile(r"^\s*(public|protected|private)\s*:\s*$")
# A constructor's head up to its initializer list: "Name(...) : first(1), second".
INITIALIZER_LIST = re.compile(r"\)\s*(noexcept\s*)?:(?!:)")


def strip_code(text):
    """The text with comments, string and character literals blanked out, lines kept."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def drop_preprocessor(lines):
    """Blanks preprocessor lines (with their continuations)."""
    kept = []
    continued = False
    for line in lines:
        if continued or line.lstrip().startswith("#"):
            continued = line.rstrip().endswith("\\")
            kept.append("")
        else:
            kept.append(line)
    return kept


def without_template_prefix(head):
    """The head with a leading template <...> clause removed."""
    if not TEMPLATE_PREFIX.match(head):
        return head
    depth = 0
    for index, c in enumerate(head):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
            if depth == 0:
                return head[index + 1:].strip()
    return head


def opens_function(head):
    head = without_template_prefix(" ".join(head.split()))
    if SCOPE_HEAD.match(head):
        return False
    paren = head.find("(")
    return paren >= 0 and "=" not in head[:paren]


def member_initializer(head):
    """Whether a "{" after `head` opens a member's braced initializer in a constructor's head."""
    stripped = head.rstrip()
    return bool(stripped) and (stripped[-1].isalnum() or stripped[-1] in "_>") and \
        INITIALIZER_LIST.search(head) is not None


def marked_as_table(raw_lines, first_line):
    """Whether the comment lines just above `first_line` (0-based) carry the table marker."""
    index = first_line - 1
    while index >= 0 and raw_lines[index].lstrip().startswith("//"):
        if TABLE_MARKER in raw_lines[index]:
            return True
        index -= 1
    return False


def long_functions(text):
    """(first line, line count) of every function longer than the limit, 1-based lines."""
    raw_lines = text.split("\n")
    lines = drop_preprocessor(strip_code(text).split("\n"))
    found = []
    # One entry per open brace: whether it opened a function, and the head's first line.
    stack = []
    head = ""
    head_line = None
    for number, line in enumerate(lines):
        if ACCESS_LABEL.match(line):
            head, head_line = "", None
            continue
        for c in line:
            inside_function = any(is_function for is_function, _ in stack)
            in_initializer = bool(stack) and stack[-1][0] is None
            if c == "{" and not inside_function and (in_initializer or member_initializer(head)):
                # A member's braced initializer: part of the constructor's head.
                stack.append((None, head_line))
                head += c
            elif c == "{":
                is_function = not inside_function and opens_function(head)
                stack.append((is_function, head_line if head_line is not None else number))
                head, head_line = "", None
            elif c == "}" and stack and stack[-1][0] is None:
                stack.pop()
                head += c
            elif c == "}":
                if stack:
                    is_function, first = stack.pop()
                    length = number - first + 1
                    if is_function and length > MAX_FUNCTION_LINES and \
                            not marked_as_table(raw_lines, first):
                        found.append((first + 1, length))
                head, head_line = "", None
            elif c == ";":
                head, head_line = "", None
            elif not inside_function:
                if head_line is None and not c.isspace():
                    head_line = number
                head += c
        if not any(is_function for is_function, _ in stack):
            head += " "
    return found


def source_files(root, folder):
    for directory, subfolders, files in os.walk(os.path.join(root, folder)):
        subfolders.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_ENDINGS):
                path = os.path.join(directory, name)
                yield os.path.relpath(path, root).replace(os.sep, "/"), path


def read(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        return source.read()


def main(argv):
    skipped = set()
    operands = []
    args = iter(argv)
    for arg in args:
        if arg == "--skip":
            skipped.add(next(args, ""))
        elif arg in ("-h", "--help"):
            print(__doc__.strip())
            return 0
        else:
            operands.append(arg)
    if len(operands) > 1:
        print("usage: check-sizes.py [--skip PATH]... [ROOT]", file=sys.stderr)
        return 2
    root = operands[0] if operands else os.path.join(os.path.dirname(__file__), "..")
    faults = []
    for name, path in source_files(root, "engine"):
        if name in skipped:
            continue
        for first, length in long_functions(read(path)):
            faults.append(f"{name}:{first}: function of {length} lines "
                          f"(at most {MAX_FUNCTION_LINES})")
    for name, path in source_files(root, "tools"):
        if name in skipped:
            continue
        count = read(path).count("\n")
        if count > MAX_TOOL_FILE_LINES:
            faults.append(f"{name}: {count} lines (at most {MAX_TOOL_FILE_LINES})")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
