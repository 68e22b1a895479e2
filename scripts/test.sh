#!/usr/bin/env bash
# Builds and runs the whole test suite: a warnings-as-errors build, an AddressSanitizer and
# UndefinedBehaviorSanitizer build, and a ThreadSanitizer run of the tests that use both
# threads. Starts a virtual display when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."

export ALSOFT_DRIVERS=null
# intercept_tls_get_addr=0: see tests/support/SanitizerOptions.cpp (the test programs set it
# themselves; this covers the game and tools the suite runs).
export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"

# What a run is compared by when it is red on one machine and green on another: the processor,
# the sanitizers' settings from the environment and those compiled into the test programs.
cpu_field() { awk -F'[[:space:]]*: ' -v key="$1" '$1 == key { print $2; exit }' /proc/cpuinfo; }
compiled_sanitizer_options() { # "asan: OPTIONS" for each __X_default_options in tests/support
  sed -n '/__[a-z]*_default_options()/{s/.*__\([a-z]*\)_default_options.*/\1/;h;n;s/.*return "\(.*\)";.*/\1/;H;x;s/\n/: /;p}' \
    tests/support/*.cpp
}
model=$(cpu_field 'model name')
family=$(cpu_field 'cpu family')
echo "processor: ${model:-unknown}, cpu family ${family:-unknown}, $(nproc) online"
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS TSAN_OPTIONS; do
  echo "$name=${!name-}"
done
compiled_sanitizer_options | sed 's/^/compiled into the test programs: /'
# The sanitizers' runtime comes with the compiler.
if command -v c++ >/dev/null 2>&1; then echo "compiler: $(c++ --version | head -n 1)"; fi
echo "the test programs keep the libraries they open loaded (tests/support/KeepLibrariesLoaded.cpp)"

scripts/install-deps.sh test

jobs=$(nproc)
# Reuse earlier compilations through ccache (a test package; paths taken relative to this
# checkout). The Debug and sanitizer builds compile with different flags and share nothing: a
# first run gains only the test support files that both test programs compile, and pays a
# little on each miss; every later run reuses what did not change.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$PWD
fi

xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  [ -s "$display_file" ] || { echo "The virtual display did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n 1 "$display_file")"
  rm -f "$display_file"
fi

build() { # dir, extra cmake arguments...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DZEPH_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

# Each stage's heading says how long the run has taken so far, so that a slow stage shows.
stage() { echo "== [$((SECONDS / 60)) min $((SECONDS % 60)) s] $*"; }

stage "include order of the layers"
python3 scripts/check-layers.py

stage "layout of the C++ sources (clang-format)"
scripts/check-format.sh

stage "sizes: engine functions of at most 60 lines, tool sources of at most 600"
python3 scripts/check-sizes.py

stage "build and test"
build build/test
(cd build/test && ctest --output-on-failure -j"$jobs")

stage "scene files: zeph-check and the JSON Schema"
build/test/zeph-check assets
find assets -name '*.json' -print0 | sort -z | xargs -0 python3 scripts/check-schema.py
python3 scripts/check-schema.py --expect-invalid tests/fixtures/check/schema_broken.json

stage "AddressSanitizer and UndefinedBehaviorSanitizer"
build build/asan -DZEPH_SANITIZE=address,undefined
(cd build/asan && ctest --output-on-failure -j"$jobs")

stage "ThreadSanitizer"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DZEPH_WERROR=ON -DZEPH_SANITIZE=thread >/dev/null
cmake --build build/tsan -j"$jobs" --target zeph_thread_tests
(cd build/tsan && ctest --output-on-failure -L threads)

stage "example games against the installed engine"
scripts/build-example.sh

stage "Debian packages (dpkg-buildpackage), each checked by lintian: no error, no warning"
scripts/package.sh --lintian

stage "API reference of the public headers, without a warning"
scripts/api-docs.sh

stage "soak: two minutes of the real game with random input and restarts"
scripts/soak.sh 2
stage "passed"
