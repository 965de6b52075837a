#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: packages already present are not touched, and apt runs only when
# something is missing. Run as root on Debian 12 (or with sudo available).
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git ccache
  # the floors' checker (scripts/check-layers)
  python3
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # engine dependencies
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libfreetype-dev libsparsehash-dev
  libbox2d-dev libogg-dev libvorbis-dev libgc-dev liblzma-dev libimath-dev
  uuid-dev libssl-dev
  # web requests (libcurl) and the loopback HTTP server of their tests
  libcurl4-openssl-dev libcpp-httplib-dev ca-certificates
  # data builder (JSON descriptions)
  nlohmann-json3-dev
  # GLES through Mesa (headless EGL)
  libegl-dev libgles-dev libegl1-mesa-dev libgles2-mesa-dev libgl1-mesa-dri libegl-mesa0
  # reference GLSL compiler: tests check generated shader texts with it
  glslang-tools
  # shell windows, input and game controllers; Xvfb for the window-path test
  libsdl2-dev libx11-dev xvfb
  # benchmark peers
  libjemalloc-dev libmimalloc-dev libtbb-dev libglm-dev libabsl-dev libicu-dev libboost-dev
  libpixman-1-dev libstb-dev
  libspng-dev libturbojpeg0-dev libsquish-dev
  libmeshoptimizer-dev libimgui-dev libraqm-dev
  # the audio kit's peer: OpenAL Soft's software renderer
  libopenal-dev
  # fonts: dynamic font tests and the system font folders
  fonts-liberation2 fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# libtess2 and RakNet sources come through npm; a nodejs build that ships its
# own npm conflicts with Debian's npm package, so ask only when npm is absent.
if ! command -v npm >/dev/null 2>&1; then missing+=(nodejs npm); fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" != 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Dependencies that Debian does not package come as their own sources inside
# pinned npm packages, unpacked into a cache outside the source tree.
dep_cache="${KELTO_DEP_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kelto-deps}"
fetch_npm_source() { # name version
  local name=$1 version=$2 dest="$dep_cache/$1-$2"
  [ -f "$dest/.complete" ] && return 0
  rm -rf "$dest" && mkdir -p "$dest"
  local tmp; tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent "$name@$version" >/dev/null)
  tar -xzf "$tmp"/*.tgz -C "$dest" --strip-components=1
  rm -rf "$tmp"
  touch "$dest/.complete"
}
if [ -f "$(dirname "$0")/npm-sources.txt" ]; then
  while read -r name version; do
    case "$name" in ''|'#'*) continue ;; esac
    fetch_npm_source "$name" "$version"
  done < "$(dirname "$0")/npm-sources.txt"
fi
exit 0
