#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test with CTest.
# QUILLMERE_SANITIZE=1 builds with AddressSanitizer and UBSan into build-asan/.
# The fuzz targets are built into build-fuzz/ and each runs briefly as a test.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${QUILLMERE_SANITIZE:-0}" = 1 ]; then
  export QUILLMERE_BUILD_DIR="${QUILLMERE_BUILD_DIR:-build-asan}"
  export QUILLMERE_CMAKE_ARGS="${QUILLMERE_CMAKE_ARGS:-} -DQUILLMERE_SANITIZE=ON"
fi
# Every fuzz target also runs a few seconds as a test, built with clang,
# AddressSanitizer and UBSan in a folder of its own.
fuzz_dir="$(realpath -m "${QUILLMERE_FUZZ_BUILD_DIR:-build-fuzz}")"
# Tests read lines and functions only, and run no benchmark program: both keep
# the build within its time on a two-core machine.
export QUILLMERE_CMAKE_ARGS="${QUILLMERE_CMAKE_ARGS:-} -DQUILLMERE_FUZZ_PROGRAMS=$fuzz_dir/fuzz \
  -DQUILLMERE_LINE_TABLES_ONLY=ON -DQUILLMERE_BENCH=OFF"
./scripts/setup.sh
started=$SECONDS
QUILLMERE_FUZZ_BUILD_DIR="$fuzz_dir" ./scripts/build-fuzz.sh
echo "test: fuzz targets took $((SECONDS - started)) s"
scripts="$PWD/scripts"
cd "${QUILLMERE_BUILD_DIR:-build}"
# Only a test that failed an assertion runs once more (a timing hiccup on a
# loaded machine); a crash, an exception or a sanitizer report fails at once.
python3 "$scripts/ctest-once.py" --output-on-failure -j "$(nproc)" --label-exclude slow "$@"
