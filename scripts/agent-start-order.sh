#!/usr/bin/env bash
# Writes Quillmere/agent/start-order.txt: the functions of the executable that
# an agent server runs from its start to the answers of its first calls (a
# search for a rare word, a sender and a common word, the unread and waiting
# lists), which its link places together at the front of the code.
#   scripts/agent-start-order.sh HOME
# HOME holds a mail file at .local/share/Quillmere/mail.sqlite with sharing
# on (bench_AgentServer HOME makes one of 100,000 messages). Needs valgrind
# and a build in build/. Run it again when the agent server's code changes
# much: a stale list only places less of the code together.
set -euo pipefail
cd "$(dirname "$0")/.."
home=${1:?usage: scripts/agent-start-order.sh HOME}
executable=build/Quillmere/quillmere
[ -f "$home/.local/share/Quillmere/mail.sqlite" ] || { echo "no mail file under $home" >&2; exit 1; }
[ -x "$executable" ] || { echo "build $executable first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
request() {
  printf '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}}\n'
  printf '{"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"%s","arguments":%s}}\n' "$1" "$2"
}
run=0
while IFS='|' read -r tool arguments; do
  run=$((run + 1))
  request "$tool" "$arguments" |
    env -i HOME="$home" PATH=/usr/bin:/bin LANG=en_US.UTF-8 \
      valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/run.$run" "$executable" --mcp >/dev/null 2>&1
done <<'CALLS'
search_mail|{"query":"zeppelin"}
search_mail|{"query":"from:\"Olivia Hart\""}
search_mail|{"query":"meeting"}
list_unread|{}
list_waiting|{}
CALLS

# Every function of the executable that ran, the costliest first.
for profile in "$work"/run.*; do
  callgrind_annotate --threshold=100 "$profile" | grep -F "[$PWD/$executable]" |
    sed -E 's/^ *([0-9,]+) +\([^)]*\) +/\1 /; s/ \[.*$//; s/^([0-9,]+) [^:]*:/\1 /' | tr -d ','
done | awk '$2 !~ /^0x|^\(/ { if (!($2 in cost) || $1 > cost[$2]) cost[$2] = $1 } END { for (f in cost) print cost[f], f }' |
  sort -k1,1nr -k2 | cut -d' ' -f2 > Quillmere/agent/start-order.txt
echo "$(wc -l < Quillmere/agent/start-order.txt) functions in Quillmere/agent/start-order.txt"
