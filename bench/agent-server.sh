#!/bin/sh
# The agent server's benchmark with its peer: installs Debian's notmuch when
# it is missing, builds bench_AgentServer in the build folder (the test
# command leaves benchmarks out of its default build) and runs it.
# Usage: bench/agent-server.sh [BUILD [HOME [peer]]]
set -e
build=${1:-build}
[ $# -gt 0 ] && shift
if ! command -v notmuch >/dev/null 2>&1; then
  apt-get -o DPkg::Lock::Timeout=600 install -y notmuch
fi
cmake --build "$build" --target bench_AgentServer >/dev/null
exec "$build/bench/bench_AgentServer" "$@"
