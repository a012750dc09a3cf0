#!/usr/bin/env bash
# Builds every libFuzzer target (*_fuzz.cpp) with clang into build-fuzz/fuzz/ and
# runs each for QUILLMERE_FUZZ_SECONDS (default 60) on its seed corpus, the
# folder <Name>_corpus/ beside its source when there is one (copied first,
# so new inputs stay out of the tree). Fails when a target finds a crash;
# otherwise prints each target's executions, coverage and corpus size.
# Usage: scripts/fuzz.sh [target-name ...]
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian 12's default clang (14) lacks parts of C++20 the code uses.
if ! command -v clang++-16 >/dev/null 2>&1; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends clang-16 libclang-rt-16-dev
fi

build_dir=build-fuzz
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_FUZZ=ON -DQUILLMERE_BUILD_APP=OFF \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 >/dev/null

mapfile -t sources < <(find MailCore Quillmere/agent -name '*_fuzz.cpp' | sort)
seconds="${QUILLMERE_FUZZ_SECONDS:-60}"
status=0
for source in "${sources[@]}"; do
  name="$(basename "$source" .cpp)"
  if [ $# -gt 0 ] && [[ ! " $* " =~ " $name " ]]; then continue; fi
  cmake --build "$build_dir" --target "$name"
  corpus="$(mktemp -d)"
  seeds="$(dirname "$source")/${name%_fuzz}_corpus"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  echo "fuzzing $name for ${seconds}s"
  if ! "$build_dir/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$build_dir/$name-" \
      "$corpus" 2>"$build_dir/$name.log"; then
    echo "$name found a failure; see $build_dir/$name.log"
    status=1
  else
    # "#<runs> DONE cov: <edges> ft: <features> corp: <inputs>/<bytes>" and "Done <runs> runs in <s> second(s)"
    grep -E '^#[0-9]+[[:space:]]+DONE|^Done [0-9]+ runs' "$build_dir/$name.log" | sed "s/^/$name: /"
  fi
  rm -rf "$corpus"
done
exit $status
