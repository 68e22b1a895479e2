#!/usr/bin/env bash
# Checks that every C++ source of the project (or each FILE given) is laid out as .clang-format
# says; names each file that is not and exits 1. Fix one with `clang-format -i FILE`, or every
# one with `scripts/check-format.sh --fix`.
#
#     scripts/check-format.sh [--fix] [FILE...]
set -euo pipefail

fix=false
if [ "${1:-}" = "--fix" ]; then
  fix=true
  shift
fi
files=("$@")
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed (scripts/install-deps.sh test)" >&2; exit 1; }

# CMake templates (*.cpp.in) are left out: their @NAME@ placeholders are not C++. So are the
# test fixtures of this script, which are misformatted on purpose.
sources() { # the files given, else the C++ sources under version control (or on disk)
  if [ ${#files[@]} -gt 0 ]; then
    printf '%s\0' "${files[@]}"
  elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.h' '*.hpp' '*.cpp' ':!tests/fixtures/format/'
  else
    find engine game tools tests bench examples -type f \
      \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) -not -path 'tests/fixtures/format/*' -print0
  fi
}

if $fix; then
  sources | xargs -0 clang-format -i
  exit 0
fi

misformatted=$(sources | xargs -0 -n 50 clang-format --dry-run 2>&1 \
  | sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$misformatted" ]; then
  echo "not laid out as .clang-format says (run scripts/check-format.sh --fix):" >&2
  echo "$misformatted" | sed 's/^/  /' >&2
  exit 1
fi
echo "every C++ source is laid out as .clang-format says"
