#!/usr/bin/env bash
# Generates the API reference of the engine's public headers (the installed ones, listed in
# cmake/ZephPublicHeaders.cmake) with Doxygen into build/api-docs/html. Fails on any warning,
# an undocumented public member among them.
set -euo pipefail
cd "$(dirname "$0")/.."

out=build/api-docs
rm -rf "$out"
mkdir -p "$out"
headers=$(sed -n '/^set(ZEPH_PUBLIC_HEADERS/,/^)/ s/^ *\(engine\/[^ ]*\.h\).*/\1/p' cmake/ZephPublicHeaders.cmake | tr '\n' ' ')

cat > "$out/Doxyfile" <<DOXYFILE
PROJECT_NAME           = "Zeph engine"
PROJECT_BRIEF          = "The public API a game is built on"
OUTPUT_DIRECTORY       = $out
INPUT                  = $headers docs/using-the-engine.md
USE_MDFILE_AS_MAINPAGE = docs/using-the-engine.md
FILE_PATTERNS          = *.h *.md
INPUT_FILTER           = "python3 scripts/doxygen-comments.py"
FILTER_SOURCE_FILES    = NO
FULL_PATH_NAMES        = YES
STRIP_FROM_PATH        = $PWD
STRIP_FROM_INC_PATH    = $PWD
EXTRACT_ALL            = NO
EXTRACT_PRIVATE        = NO
EXTRACT_STATIC         = NO
HIDE_UNDOC_CLASSES     = NO
WARN_IF_UNDOCUMENTED   = YES
WARN_IF_DOC_ERROR      = YES
WARN_NO_PARAMDOC       = NO
WARN_AS_ERROR          = FAIL_ON_WARNINGS
WARN_LOGFILE           = $out/warnings.log
QUIET                  = YES
GENERATE_HTML          = YES
GENERATE_LATEX         = NO
MARKDOWN_SUPPORT       = YES
AUTOLINK_SUPPORT       = YES
ENABLE_PREPROCESSING   = YES
SEARCH_INCLUDES        = NO
HAVE_DOT               = NO
DISTRIBUTE_GROUP_DOC   = YES
CLASS_GRAPH            = NO
DOXYFILE

if ! doxygen "$out/Doxyfile"; then
  cat "$out/warnings.log" >&2
  echo "API reference: Doxygen reported the problems above" >&2
  exit 1
fi
if [ -s "$out/warnings.log" ]; then
  cat "$out/warnings.log" >&2
  echo "API reference: Doxygen reported the problems above" >&2
  exit 1
fi
echo "API reference: $out/html/index.html"
