#!/usr/bin/env bash
# Installs every system package the builds, the tests and the demo need. Safe to run again:
# it returns at once when everything is already there.
set -euo pipefail

STAMP_PKGS="g++-mingw-w64-i686 mingw-w64-i686-dev libz-mingw-w64-dev zlib1g-dev nlohmann-json3-dev libcurl4-openssl-dev libssl-dev python3-cryptography wine wine32:i386 wine64 xvfb xauth xdotool imagemagick
fonts-ipafont-gothic locales cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev
libbenchmark-dev libpugixml-dev openssl python3 libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386 iproute2 file"

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

need_install=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  need_install=1
fi
for p in $STAMP_PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    need_install=1
    break
  fi
done

if [ "$need_install" = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -q --no-install-recommends $STAMP_PKGS
fi

if ! locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$'; then
  $SUDO sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi

# A null ALSA device so DirectSound works under Wine on a machine without sound hardware.
if [ ! -f "$HOME/.asoundrc" ]; then
  printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$HOME/.asoundrc"
fi
echo "setup: ok"
