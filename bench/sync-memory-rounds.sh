#!/bin/sh
# The first sync before and after a change, in the same rounds: each round
# runs bench_SyncMemory once over both builds' applications and
# bench_engine_sync of each build, the builds taking turns going first, and
# the end prints a table of the figures with the load average beside each.
# Builds the benchmarks in a folder that is a CMake build (the test command
# leaves them out of its default build); a folder of copied programs laid
# out like one (Quillmere/quillmere with its modules, bench/...) is used as
# it is. AFTER's bench_SyncMemory runs both. Full outputs stay in OUT.
# Usage: bench/sync-memory-rounds.sh BEFORE AFTER [ROUNDS [SIZE [OUT]]]
#   ROUNDS 3, SIZE (the engine benchmark's inbox) 10000; about 40 minutes a
#   round. On the shared machine, run it under `taskset -c 2-7`.
set -e
[ $# -ge 2 ] || { echo "usage: $0 BEFORE AFTER [ROUNDS [SIZE [OUT]]]" >&2; exit 2; }
before=$(cd "$1" && pwd) after=$(cd "$2" && pwd) rounds=${3:-3} size=${4:-10000}
out=${5:-$(mktemp -d /tmp/sync-memory-rounds.XXXXXX)}
mkdir -p "$out"
for build in "$before" "$after"; do
  if [ -f "$build/CMakeCache.txt" ]; then
    cmake --build "$build" -j 4 --target quillmere bench_SyncMemory bench_engine_sync >/dev/null
  fi
done

table=$out/table
: >"$table"
round=1
while [ "$round" -le "$rounds" ]; do
  if [ $((round % 2)) -eq 1 ]; then first=$before second=$after; else first=$after second=$before; fi
  "$after/Quillmere/bench_SyncMemory" 1 "$first/Quillmere/quillmere" "$second/Quillmere/quillmere" \
    >"$out/memory-$round.out" 2>&1
  awk -v r="$round" -v b="$before/" '
    /^round 1, / { which = index($0, b) ? "before" : "after"
                   load = $0; sub(/.*load average /, "", load); sub(/ .*/, "", load)
                   secs = $0; sub(/.*settled after /, "", secs); sub(/ s .*/, "", secs) }
    /main process: peak/ { printf "%d %s sync-memory, load %s: peak %s MB (anonymous %s), %s MB after (anonymous %s), sync %s s\n",
                             r, which, load, $4, $14, $22, substr($24, 2), secs }' "$out/memory-$round.out" >>"$table"
  for build in "$first" "$second"; do
    which=after; [ "$build" = "$before" ] && which=before
    log=$out/engine-$round-$which.out
    "$build/bench/bench_engine_sync" "$size" >"$log" 2>&1
    awk -v r="$round" -v w="$which" -v l="$(cut -d' ' -f1 /proc/loadavg)" '
      /^newest 400 listable/ { listable = $5 }
      /^first pass done/ { pass = $(NF-4) }
      /^worst round: backfill/ { backfill = $5 }
      /^body prefetch: bodies/ { prefetch = $(NF-3); sub(/,/, "", prefetch) }
      /^bodies made searchable/ { searchable = $5 }
      /^quick pass/ { quick = $8 }
      /^full pass/ { full = $8 }
      END { printf "%d %s engine-sync, load %s: listable %s s, first pass %s s, backfill %s %% of raw (worst round), " \
                   "prefetch %s, searchable %s, quick pass %s s, full pass %s s\n",
                   r, w, l, listable, pass, backfill, prefetch, searchable, quick, full }' "$log" >>"$table"
  done
  round=$((round + 1))
done
echo "before: $before"
echo "after:  $after"
sort -k3,3 -k2,2r -k1,1n "$table"
echo "(outputs in $out)"
