#!/usr/bin/env python3
"""Doxygen input filter for the engine's headers: their comments are plain `//` lines, written
for people reading the code. This turns them into documentation comments as Doxygen reads them,
without changing a line's number:

- the comment block that opens a header (after `#pragma once`) documents the file (`\\file`);
- a comment on lines of its own documents the declaration that follows it;
- a comment after code on the same line documents that line's member (`///<`);
- section rulers (`// ---`) and `clang-format` switches stay plain comments.
"""
import re
import sys

TRAILING = re.compile(r'^(?P<code>.*?[;,{}])\s*//(?!/)\s?(?P<text>.*)$')


def plain(text):
    return text.startswith('---') or text.startswith('clang-format') or text.startswith('namespace')


def convert(lines):
    out = []
    opening = True  # still before the first declaration: the file's own comment
    in_file_block = False
    for line in lines:
        stripped = line.strip()
        if opening and (stripped == '' or stripped == '#pragma once'):
            if in_file_block:
                opening = False
                in_file_block = False
            out.append(line)
            continue
        if stripped.startswith('//') and not stripped.startswith('///'):
            text = stripped[2:].lstrip()
            indent = line[: len(line) - len(line.lstrip())]
            if opening and not in_file_block:
                in_file_block = True
                # The blank line above the block names the file, so line numbers stay.
                if out and out[-1].strip() == '':
                    out[-1] = '/// \\file\n'
                else:
                    out.append('/// \\file\n')
                out.append(indent + '/// ' + text + '\n')
                continue
            if plain(text):
                out.append(line)
                continue
            out.append(indent + '/// ' + text + '\n')
            continue
        if opening:
            opening = False
            in_file_block = False
        match = TRAILING.match(line.rstrip('\n'))
        if match and '"' not in match.group('code'):
            out.append(match.group('code') + ' ///< ' + match.group('text') + '\n')
            continue
        out.append(line)
    return out


DECLARATION = re.compile(r'^\s*[^/#\s}{].*(;|\{.*\})\s*(///<.*)?$')
ACCESS = re.compile(r'^\s*(public|protected|private)\s*:')


def group_runs(lines):
    """A comment that stands above several one-line declarations in a row speaks of all of
    them: they become a member group that shares it (DISTRIBUTE_GROUP_DOC)."""
    out = list(lines)
    i = 0
    while i < len(out):
        if out[i].lstrip().startswith('/// ') and (i + 1 < len(out)) and \
                not out[i + 1].lstrip().startswith('//'):
            start = i + 1
            end = start
            while end < len(out) and DECLARATION.match(out[end]) and \
                    not ACCESS.match(out[end]) and \
                    '(' not in out[end].split('///<')[0].split('=')[0][-1:] and \
                    out[end].strip() != '':
                end += 1
            if end - start >= 2 and all('///<' not in out[k] for k in range(start, end)):
                first, last = out[start], out[end - 1]
                indent = first[: len(first) - len(first.lstrip())]
                out[start] = indent + '/**@{*/ ' + first.lstrip()
                out[end - 1] = last.rstrip('\n') + ' /**@}*/\n'
                i = end
                continue
        i += 1
    return out


def main():
    with open(sys.argv[1], encoding='utf-8') as source:
        sys.stdout.write(''.join(group_runs(convert(source.readlines()))))


if __name__ == '__main__':
    main()
