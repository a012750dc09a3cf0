#!/usr/bin/env bash
# Builds the application's views and renders every screen and state offscreen
# in the light and the dark appearance: OUTDIR/<screen>-<state>-<light|dark>.png.
#   scripts/screenshots.sh OUTDIR [NAME-FILTER]
# Screens live in Quillmere/views/screenshots/screens/, one QML file each.
# QUILLMERE_SCREENSHOT_SCALE sets the pixels per point (default 2).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 OUTDIR [NAME-FILTER]" >&2; exit 2; }
out="$(mkdir -p "$1" && cd "$1" && pwd)"
cd "$(dirname "$0")/.."
build_dir="${QUILLMERE_BUILD_DIR:-build}"
[ -f "$build_dir/build.ninja" ] || cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${QUILLMERE_BUILD_TYPE:-RelWithDebInfo}"
cmake --build "$build_dir" --target quillmere_screenshots quillmere_tour
# A private home: the accent and other settings start at their defaults.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
# Both programs run with the private home, headless.
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
  XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software QTWEBENGINE_DISABLE_SANDBOX=1 \
  QT_SCALE_FACTOR="${QUILLMERE_SCREENSHOT_SCALE:-2}"
"$build_dir/Quillmere/views/screenshots/quillmere_screenshots" "$out" "${2:-}"
# The application itself, started as the executable starts it: its windows.
"$build_dir/Quillmere/quillmere_tour" "$out" "${2:-}"
