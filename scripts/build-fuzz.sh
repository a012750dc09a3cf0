#!/usr/bin/env bash
# Builds every libFuzzer target (*_fuzz.cpp) with clang, AddressSanitizer and
# UBSan into build-fuzz/fuzz/ (or $QUILLMERE_FUZZ_BUILD_DIR/fuzz/): the mail
# core and the agent server only, without the desktop application.
# Usage: scripts/build-fuzz.sh [target-name ...]
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian 12's default clang (14) lacks parts of C++20 the code uses.
if ! command -v clang++-16 >/dev/null 2>&1; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends clang-16 libclang-rt-16-dev
fi

build_dir="${QUILLMERE_FUZZ_BUILD_DIR:-build-fuzz}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_LINE_TABLES_ONLY=ON -DQUILLMERE_FUZZ=ON -DQUILLMERE_BUILD_APP=OFF \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 >/dev/null

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(find MailCore Quillmere/agent -name '*_fuzz.cpp' -exec basename {} .cpp \; | sort)
fi
cmake --build "$build_dir" --target "${targets[@]}"
