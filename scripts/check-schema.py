#!/usr/bin/env python3
"""Validates JSON files (comments allowed) against docs/scene.schema.json.

Usage: scripts/check-schema.py [--expect-invalid] PATH...
A directory is searched for *.json. Every error is printed on a line of its own as
"file: path: message", the path written as zeph-check writes it ("children[0].body.shapes[1]",
"(root)" for the file's root value).
Exit code 0 when every file is valid (or, with --expect-invalid, when every file is rejected).
"""
import json
import pathlib
import re
import sys

import jsonschema

COMMENTS = re.compile(r'"(?:\\.|[^"\\])*"|//[^\n]*|/\*.*?\*/', re.S)


def strip_comments(text):
    return COMMENTS.sub(lambda m: m.group(0) if m.group(0).startswith('"') else " ", text)


def depth(error):
    return len(error.absolute_path)


def problems(error):
    """The errors that say what is wrong with a value, each at its most specific place.

    An error made of alternatives ("anyOf", "oneOf": a scene or a node description, a point as
    an array or an object) stands for every error of the alternative the value came closest
    to: the one whose errors lie deepest in the document, then the one with the fewest. When
    that alternative says nothing more specific than the error itself, the error is kept.
    """
    if not error.context:
        return [error]
    branches = {}
    for inner in error.context:
        branches.setdefault(inner.relative_schema_path[0], []).append(inner)
    closest = max(branches.values(),
                  key=lambda errors: (min(map(depth, errors)), -len(errors)))
    if max(map(depth, closest)) <= depth(error):
        return [error]
    return [found for inner in closest for found in problems(inner)]


def path_text(parts):
    text = ""
    for part in parts:
        if isinstance(part, int):
            text += f"[{part}]"
        else:
            text += ("." if text else "") + str(part)
    return text or "(root)"


def errors_of(validator, document):
    """Every error of the document once, each at its most specific place, sorted by path."""
    lines = []
    for error in validator.iter_errors(document):
        for problem in problems(error):
            line = (list(problem.absolute_path), path_text(problem.absolute_path),
                    problem.message)
            if line not in lines:
                lines.append(line)
    lines.sort(key=lambda line: [(0, p) if isinstance(p, int) else (1, p) for p in line[0]])
    return [f"{where}: {message}" for _, where, message in lines]


def files_of(paths):
    for name in paths:
        path = pathlib.Path(name)
        if path.is_dir():
            yield from (str(p) for p in sorted(path.rglob("*.json")))
        else:
            yield name


def main(arguments):
    expect_invalid = arguments[:1] == ["--expect-invalid"]
    paths = arguments[1:] if expect_invalid else arguments
    root = pathlib.Path(__file__).resolve().parent.parent
    schema = json.loads((root / "docs" / "scene.schema.json").read_text())
    validator = jsonschema.Draft7Validator(schema)
    failures = 0
    for name in files_of(paths):
        try:
            document = json.loads(strip_comments(pathlib.Path(name).read_text()))
        except (OSError, ValueError) as problem:
            print(f"{name}: (root): cannot read: {problem}")
            failures += 1
            continue
        errors = errors_of(validator, document)
        if expect_invalid and not errors:
            print(f"{name}: accepted by the schema but should be rejected")
            failures += 1
        elif not expect_invalid and errors:
            for error in errors:
                print(f"{name}: {error}")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
