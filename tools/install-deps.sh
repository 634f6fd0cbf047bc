#!/usr/bin/env bash
# Installs the Debian packages Pixvale needs that are not yet installed.
# Usage: tools/install-deps.sh run|test
set -euo pipefail

build_packages=(
  cmake ninja-build pkg-config g++
  # the linker: the test executables link in half the time
  lld
  qt6-base-dev libgl-dev fonts-dejavu-core
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # the video formats people's clips have (MPEG-4, H.264 and others), played through FFmpeg
  gstreamer1.0-libav
  zlib1g-dev libjpeg62-turbo-dev libtiff-dev libopenjp2-7-dev
  # metafiles: EMF and WMF read to SVG, EMF records written, SVG drawn
  libemf2svg-dev libwmf-dev libuemf-dev qt6-svg-dev
  # AVI clips: the muxer, the encoders and pixel conversion of FFmpeg
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  # frames from capture devices: Video4Linux2, PulseAudio, ALSA and lavfi inputs
  libavdevice-dev
  # file associations: xdg-mime sets the defaults, update-desktop-database notices them
  xdg-utils desktop-file-utils
  # X11 colour names of XPM pictures
  x11-common
  # scanners and cameras: the SANE library and its backends
  libsane-dev
  # the screenshot's system-wide hot key, grabbed on the X11 display
  libx11-dev
  # the clipboard's owner, asked of the X server
  libxcb1-dev
  # the search window's browser, and the drawing context it shares made on its first start
  qt6-webengine-dev qt6-base-private-dev
  # the ribbon's icons by their freedesktop names, where the desktop's theme has none
  adwaita-icon-theme
)
test_packages=(
  libgtest-dev libbenchmark-dev clang clang-format
  # tools/tidy.sh: the short check set on changed sources
  clang-tidy
  # tools/unused-functions.sh: the functions of our sources
  universal-ctags
  # independent readers and writers used as oracles by the tests
  python3 python3-pil imagemagick libimage-exiftool-perl pngcheck
  libpng-dev libgif-dev giflib-tools gifsicle netpbm libjpeg-turbo-progs
  libopenjp2-tools
  xvfb xauth
  libtiff-tools
  apngasm apngdis pngcrush python3-png
  ffmpeg
  # outside metafile writers and the raster of their drawing
  pstoedit fig2dev ghostscript
  # camera photos with EXIF, GPS and thumbnails, carried through the edits
  golang-github-rwcarlsen-goexif-dev
  # scanimage reads the same test device the scan tests read
  sane-utils
  # the screenshot tests press the hot key and exchange pictures with another X client
  xdotool xclip
  # PDF pages printed by the print commands, read back page by page
  poppler-utils
  # gsettings and the GNOME desktop schemas the wallpaper tests set through its keyfile back end
  libglib2.0-bin gsettings-desktop-schemas
)

packages=("${build_packages[@]}")
[ "${1:-run}" = test ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
