#!/usr/bin/env bash
# Installs what is needed, builds, and starts Quillmere.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
exec "${QUILLMERE_BUILD_DIR:-build}/Quillmere/quillmere" "$@"
