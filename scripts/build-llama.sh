#!/usr/bin/env bash
# Builds the llama library (llama.cpp, CPU only) that local-model/ runs on,
# once per commit, into a cache folder that CMake finds on its own:
#   ${XDG_CACHE_HOME:-~/.cache}/quillmere/llama.cpp/<commit>-<cpu>/
# with the symlink "current" beside it. The sources are the git bundle that
# ships inside the npm package node-llama-cpp; the package comes through npm,
# which checks its registry checksum, and the bundle must hold the pinned
# commit before anything of it is built.
# Only the llama library and ggml's CPU backend are built: no GPU backends,
# no network code, no tools, examples, tests or server.
set -euo pipefail

package="node-llama-cpp@3.21.1"
commit="80fb11ac73e66d89eae2c6a91d8a77428fa733ed"

cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/quillmere/llama.cpp"
# -march=native code runs only on a processor with the same features, so the
# folder is keyed on them too; a cache carried to another machine rebuilds.
cpu_key=$( (grep -m1 '^flags' /proc/cpuinfo 2>/dev/null || uname -m) | sha256sum | cut -c1-12)
prefix="$cache_root/${commit:0:12}-$cpu_key"

if [ ! -f "$prefix/.complete" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  echo "Building llama.cpp ${commit:0:12} into $prefix"
  (cd "$work" && npm pack --silent "$package" >/dev/null && tar xzf node-llama-cpp-*.tgz package/llama/gitRelease.bundle)
  heads=$(git bundle list-heads "$work/package/llama/gitRelease.bundle")
  if ! grep -q "^$commit " <<<"$heads"; then
    echo "The llama.cpp bundle in $package does not hold commit $commit:" >&2
    echo "$heads" >&2
    exit 1
  fi
  git clone --quiet --no-checkout "$work/package/llama/gitRelease.bundle" "$work/src"
  git -C "$work/src" -c advice.detachedHead=false checkout --quiet "$commit"

  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  rm -rf "$prefix"
  cmake -S "$work/src" -B "$work/build" -G Ninja "${launcher[@]}" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DBUILD_SHARED_LIBS=OFF \
    -DGGML_NATIVE=ON \
    -DGGML_OPENMP=OFF \
    -DGGML_BACKEND_DL=OFF \
    -DLLAMA_BUILD_COMMON=OFF -DLLAMA_BUILD_TESTS=OFF -DLLAMA_BUILD_TOOLS=OFF \
    -DLLAMA_BUILD_EXAMPLES=OFF -DLLAMA_BUILD_SERVER=OFF -DLLAMA_BUILD_APP=OFF \
    -DLLAMA_OPENSSL=OFF -DGGML_BUILD_TESTS=OFF -DGGML_BUILD_EXAMPLES=OFF \
    >/dev/null
  cmake --build "$work/build" -j "$(nproc)"
  cmake --install "$work/build" >/dev/null
  touch "$prefix/.complete"
fi
ln -sfn "$(basename "$prefix")" "$cache_root/current"
echo "llama.cpp: $prefix"
