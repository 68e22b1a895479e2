#!/usr/bin/env python3
"""Validates JSON files (comments allowed) against docs/scene.schema.json.

Usage: scripts/check-schema.py [--expect-invalid] FILE...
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


def deepest(error):
    """The most specific of an error and the errors it was made of."""
    best = error
    for inner in error.context or []:
        candidate = deepest(inner)
        if len(candidate.absolute_path) > len(best.absolute_path):
            best = candidate
    return best


def main(arguments):
    expect_invalid = arguments[:1] == ["--expect-invalid"]
    files = arguments[1:] if expect_invalid else arguments
    root = pathlib.Path(__file__).resolve().parent.parent
    schema = json.loads((root / "docs" / "scene.schema.json").read_text())
    validator = jsonschema.Draft7Validator(schema)
    failures = 0
    for name in files:
        document = json.loads(strip_comments(pathlib.Path(name).read_text()))
        errors = list(validator.iter_errors(document))
        if expect_invalid and not errors:
            print(f"{name}: accepted by the schema but should be rejected")
            failures += 1
        elif not expect_invalid and errors:
            best = deepest(jsonschema.exceptions.best_match(errors))
            where = "/".join(str(part) for part in best.absolute_path) or "(root)"
            print(f"{name}: {where}: {best.message}")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
