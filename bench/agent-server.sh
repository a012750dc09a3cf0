#!/bin/sh
# The agent server's benchmark with its peer: installs Debian's notmuch when
# it is missing, then runs bench_AgentServer from the build folder.
# Usage: bench/agent-server.sh [BUILD [HOME [peer]]]
set -e
build=${1:-build}
[ $# -gt 0 ] && shift
if ! command -v notmuch >/dev/null 2>&1; then
  apt-get -o DPkg::Lock::Timeout=600 install -y notmuch
fi
exec "$build/bench/bench_AgentServer" "$@"
