#!/usr/bin/env bash
# The one list of Debian packages Pagewick needs to build, run and test.
set -euo pipefail
packages=(
  cmake g++ make pkg-config ninja-build
  qt6-base-dev qt6-pdf-dev qt6-multimedia-dev qt6-svg-dev libqt6svg6-dev qt6-image-formats-plugins
  # Qt Multimedia runs on its FFmpeg back end (chosen in main): its plugin ships in
  # libqt6multimedia6 and decodes through the FFmpeg libraries that package depends on,
  # so no GStreamer plugin package is needed.
  libqt6multimedia6
  libgl-dev
  libminizip-dev zlib1g-dev libarchive-dev libicu-dev
  # Documents made from photos; img2pdf is the anchor of bench/pdf-photos.
  libhpdf-dev img2pdf
  libcurl4-openssl-dev libmicrohttpd-dev libavahi-compat-libdnssd-dev
  libsecret-1-dev gnome-keyring dbus dbus-x11
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev ffmpeg
  libssl-dev
  libgtest-dev libgmock-dev
  python3-pyftpdlib qpdf curl xvfb fonts-dejavu-core
  zip unzip libarchive-tools nginx-light
  chromium chromium-driver python3-selenium
  pulseaudio
  # The style gate of .ci/run.
  clang-format clang-tidy
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
