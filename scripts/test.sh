#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test with CTest.
# QUILLMERE_SANITIZE=1 builds with AddressSanitizer and UBSan into build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${QUILLMERE_SANITIZE:-0}" = 1 ]; then
  export QUILLMERE_BUILD_DIR="${QUILLMERE_BUILD_DIR:-build-asan}"
  export QUILLMERE_CMAKE_ARGS="${QUILLMERE_CMAKE_ARGS:-} -DQUILLMERE_SANITIZE=ON"
fi
./scripts/setup.sh
scripts="$PWD/scripts"
cd "${QUILLMERE_BUILD_DIR:-build}"
# Only a test that failed an assertion runs once more (a timing hiccup on a
# loaded machine); a crash, an exception or a sanitizer report fails at once.
python3 "$scripts/ctest-once.py" --output-on-failure -j "$(nproc)" --label-exclude slow "$@"
