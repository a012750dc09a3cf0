#!/usr/bin/env bash
# Installs every Debian package Quillmere needs to build and test, then
# configures and builds it into build/ (or $QUILLMERE_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage says how long it took, so a slow one shows.
stage_started=$SECONDS
stage_done() {
  echo "setup: $1 took $((SECONDS - stage_started)) s"
  stage_started=$SECONDS
}

packages=(
  build-essential cmake ninja-build pkg-config git clang lld
  # the fuzz targets, which the tests run briefly: libFuzzer and the sanitizers of a clang with C++20
  clang-16 libclang-rt-16-dev
  # the executable's linker: packs its relocations in the form the C library reads fastest
  lld-16
  libgtest-dev libgmock-dev
  libsqlite3-dev sqlite3 libicu-dev libssl-dev libcurl4-openssl-dev
  nlohmann-json3-dev libc-ares-dev libpugixml-dev libgmime-3.0-dev libsecret-1-dev
  # the desktop application: Qt 6 with QML, Quick Controls, WebEngine and D-Bus
  qt6-base-dev qt6-declarative-dev qt6-webengine-dev qt6-webchannel-dev qt6-svg-dev qt6-qpa-plugins libgl1-mesa-dev
  # the X server's extensions, read before Qt starts, choose how the windows are drawn
  libxcb1-dev
  qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qtquick qml6-module-qtquick-controls
  qml6-module-qtquick-layouts qml6-module-qtquick-templates qml6-module-qtquick-window
  qml6-module-qtquick-dialogs qml6-module-qtquick-shapes qml6-module-qtwebengine qml6-module-qtwebchannel qml6-module-qt-labs-platform
  # what the Quick dialogs load when they draw their own (no platform dialog)
  qml6-module-qt-labs-folderlistmodel
  # sender pictures: WebP and other image formats, and the desktop's address book (Evolution Data Server)
  qt6-image-formats-plugins libebook1.2-dev evolution-data-server
  # Calendar and Reminders: the default calendar and task list of Evolution Data Server
  libecal2.0-dev
  # the message editor's spelling: Hunspell and the American English dictionary
  libhunspell-dev hunspell-en-us
  # the views' symbols (copied from its SVGs at build time) and fonts with tabular digits
  breeze-icon-theme fonts-dejavu-core fonts-dejavu-extra
  # the interface face with the four weights the design names, and colour emoji
  fonts-lato fonts-noto-color-emoji
  # file types of attachments by their names' extensions
  shared-mime-info
  # offscreen and virtual-display runs of the application, and the journeys'
  # keys and clicks sent through the X server
  xvfb xauth xdotool
  # test servers and tools
  dovecot-imapd python3 python3-aiosmtpd openssl dbus dbus-x11 gnome-keyring libglib2.0-bin
  # the web engine's trust store (NSS) for the test CA in sign-in window tests
  libnss3-tools
  # the benchmarks' peers: notmuch for search, mbsync (isync) for fetching bodies
  notmuch isync
)
# Node.js drives the agent-protocol tests; a machine that already has node and
# npm (from any source) keeps them, since Debian's npm conflicts with other builds.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 update
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi

# Dovecot's packaged service is not wanted: tests start their own instances.
if command -v systemctl >/dev/null 2>&1; then systemctl disable --now dovecot >/dev/null 2>&1 || true; fi
stage_done packages

# The agent-server test drives the executable with the official MCP client,
# pinned in tests/mcp/package-lock.json.
(cd tests/mcp && npm ci --no-audit --no-fund --loglevel=error)
stage_done "node packages"

# The llama library for the local model, built once per commit into the cache.
./scripts/build-llama.sh
stage_done llama

build_dir="${QUILLMERE_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${QUILLMERE_BUILD_TYPE:-RelWithDebInfo}" ${QUILLMERE_CMAKE_ARGS:-}
stage_done configure
cmake --build "$build_dir"
stage_done build

# The desktop's search finds mail through the running application: GNOME
# Shell reads search providers only from the system data folders, and needs
# the desktop entry the provider names beside it.
share="${QUILLMERE_SHARE_DIR:-/usr/local/share}"
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
$sudo_cmd install -d "$share/gnome-shell/search-providers" "$share/applications" "$share/icons/hicolor/256x256/apps"
$sudo_cmd install -m 644 resources/desktop/org.quillmere.Quillmere.search-provider.ini "$share/gnome-shell/search-providers/"
sed "s|@EXECUTABLE@|$(realpath "$build_dir")/Quillmere/quillmere|" resources/desktop/org.quillmere.Quillmere.desktop.in |
  $sudo_cmd tee "$share/applications/org.quillmere.Quillmere.desktop" >/dev/null
$sudo_cmd install -m 644 resources/design/quillmere-mark-256.png "$share/icons/hicolor/256x256/apps/org.quillmere.Quillmere.png"
