#!/usr/bin/env python3
"""scripts/check-schema.py against the generated schema: the bounds it encodes are rejected at
their JSON paths, one line per error, and every shipped file still validates.

Usage: check_schema_test.py SOURCE_DIR (run from anywhere; files are named from SOURCE_DIR).
"""
import subprocess
import sys
import unittest

SOURCE = sys.argv.pop(1) if len(sys.argv) > 1 else "."


def run(*arguments):
    result = subprocess.run([sys.executable, "scripts/check-schema.py", *arguments], cwd=SOURCE,
                            capture_output=True, text=True, check=False)
    return result.returncode, result.stdout.splitlines()


class CheckSchemaTest(unittest.TestCase):
    def test_every_bound_is_reported_at_its_path(self):
        code, lines = run("tests/fixtures/check/schema_bounds.json")
        name = "tests/fixtures/check/schema_bounds.json"
        self.assertEqual(code, 1)
        self.assertEqual(lines, [
            f"{name}: body.shapes[0].points: [[0, 0], [10, 10]] is too short",
            f"{name}: body.shapes[1].points: [[0, 0], [10, 0], [20, 0]] is too long",
            f"{name}: children[0].text.size: 1001 is greater than the maximum of 1000",
        ])

    def test_every_problem_of_a_scene_is_reported_at_its_path(self):
        # A scene's root may be a World or a node description: the problems are those of the
        # reading it comes closest to, all of them.
        name = "tests/fixtures/check/schema_scene_bounds.json"
        code, lines = run(name)
        self.assertEqual(code, 1)
        self.assertEqual(lines, [
            f"{name}: children[0].body.shapes[0].points: [[0, 0], [10, 10]] is too short",
            f"{name}: children[1].body.shapes[0].points: [[0, 0], [10, 0], [20, 0]] is too long",
            f"{name}: children[2].text.size: 5000 is greater than the maximum of 1000",
        ])

    def test_a_file_with_several_errors_gives_one_line_each(self):
        code, lines = run("tests/fixtures/check/schema_broken.json")
        self.assertEqual(code, 1)
        self.assertEqual(len(lines), 2, lines)
        name = "tests/fixtures/check/schema_broken.json"
        self.assertIn(f"{name}: (root): Additional properties are not allowed "
                      "('postion' was unexpected)", lines)
        self.assertIn(f"{name}: despawn: 'soon' is not of type 'number'", lines)

    def test_every_shipped_file_validates(self):
        code, lines = run("assets")
        self.assertEqual((code, lines), (0, []))

    def test_expect_invalid_accepts_only_rejected_files(self):
        self.assertEqual(run("--expect-invalid", "tests/fixtures/check/schema_bounds.json")[0], 0)
        code, lines = run("--expect-invalid", "tests/fixtures/check/clean.json")
        self.assertEqual(code, 1)
        self.assertEqual(lines, ["tests/fixtures/check/clean.json: accepted by the schema but "
                                 "should be rejected"])


if __name__ == "__main__":
    unittest.main()
