#!/usr/bin/env bash
# Builds every libFuzzer target (*_fuzz.cpp) with scripts/build-fuzz.sh and
# runs each for QUILLMERE_FUZZ_SECONDS (default 60) on its seed corpus, the
# folder <Name>_corpus/ beside its source when there is one (copied first,
# so new inputs stay out of the tree). Fails when a target finds a crash;
# otherwise prints each target's executions, coverage and corpus size.
# Usage: scripts/fuzz.sh [target-name ...]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${QUILLMERE_FUZZ_BUILD_DIR:-build-fuzz}"
./scripts/build-fuzz.sh "$@"

mapfile -t sources < <(find MailCore Quillmere/agent -name '*_fuzz.cpp' | sort)
seconds="${QUILLMERE_FUZZ_SECONDS:-60}"
status=0
for source in "${sources[@]}"; do
  name="$(basename "$source" .cpp)"
  if [ $# -gt 0 ] && [[ ! " $* " =~ " $name " ]]; then continue; fi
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
