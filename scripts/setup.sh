#!/usr/bin/env bash
# Prepares a Debian machine to build and test the runtime: host packages through apt,
# and the armel libraries unpacked into a sysroot inside the build tree (never installed
# with apt, since multiarch installs break whenever host and armel versions differ).
# Idempotent: a second run with everything in place only checks and returns.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELK_BUILD_DIR:-$top/build}
sysroot=$build/sysroot

host_packages=(
  g++ g++-arm-linux-gnueabi binutils-arm-linux-gnueabi qemu-user cmake ninja-build
  ecj proguard-cli junit5 googletest default-jdk-headless unzip
  clang libclang-rt-14-dev
  xvfb xdotool x11-utils imagemagick openbox
  fonts-liberation fonts-dejavu-core fonts-droid-fallback
  zlib1g-dev libjpeg62-turbo-dev libpng-dev libfreetype-dev libx11-dev libxtst-dev libssl-dev
  python3 python3-cryptography openssl
  # strace counts the signals the emulator takes (a write to a page of translated code)
  strace
  # unshare and mount: a test stages a name server that never answers in a namespace of its own
  util-linux
)

# The armel -dev packages the runtime links statically, with the runtime packages
# that hold parts of them and the architecture-independent header packages.
armel_packages=(
  zlib1g zlib1g-dev
  libjpeg62-turbo libjpeg62-turbo-dev
  libpng16-16 libpng-dev
  libfreetype6 libfreetype-dev libbrotli1 libbrotli-dev libbz2-1.0 libbz2-dev
  libx11-6 libx11-dev libxcb1 libxcb1-dev libxau6 libxau-dev libxdmcp6 libxdmcp-dev
  libbsd0 libbsd-dev libmd0 libmd-dev libxext6 libxext-dev libxtst6 libxtst-dev libxi6 libxi-dev
  libssl3 libssl-dev
)
all_packages=(x11proto-dev xtrans-dev)

missing_host() {
  local p
  for p in "${host_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

need_root() {
  if [ "$(id -u)" != 0 ]; then
    echo "setup: packages are missing and this is not root: $*" >&2
    exit 1
  fi
}

apt_updated=0
apt_update_once() {
  if [ $apt_updated = 0 ]; then
    apt-get update -qq
    apt_updated=1
  fi
}

missing=$(missing_host)
if [ -n "$missing" ]; then
  need_root $missing
  apt_update_once
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi

# The sysroot is stamped with the package list so that a change of the list refreshes it.
stamp_text="${armel_packages[*]} ${all_packages[*]}"
stamp=$sysroot/.packages
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$stamp_text" ]; then
  if ! dpkg --print-foreign-architectures | grep -qx armel; then
    need_root "armel architecture"
    dpkg --add-architecture armel
    apt_updated=0
  fi
  apt_update_once
  debs=$build/armel-debs
  rm -rf "$sysroot" "$debs"
  mkdir -p "$debs" "$sysroot"
  names=()
  for p in "${armel_packages[@]}"; do names+=("$p:armel"); done
  names+=("${all_packages[@]}")
  (cd "$debs" && apt-get download -qq "${names[@]}")
  for deb in "$debs"/*.deb; do dpkg-deb -x "$deb" "$sysroot"; done
  echo "$stamp_text" > "$stamp"
  echo "setup: sysroot ready in $sysroot"
fi
echo "setup: ok"
