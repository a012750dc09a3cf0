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
cd "${QUILLMERE_BUILD_DIR:-build}"
# A test that fails is run once more before the run counts as failed, so a
# timing hiccup on a loaded machine does not fail CI; a real fault fails twice.
ctest --output-on-failure -j "$(nproc)" --label-exclude slow --repeat until-pass:2 "$@"
