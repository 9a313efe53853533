#!/usr/bin/env bash
# Installs the Debian packages the runner, its tests and the packer need.
# Idempotent and non-interactive: installs only what is missing, and runs
# `apt-get update` once, only when something is.
set -euo pipefail

packages=(
  # compiler and build tools
  build-essential g++ cmake ninja-build ccache pkg-config git
  # tests, benchmarks, fuzzing (clang's libFuzzer), a virtual display for window tests and the
  # python3 helper that closes the test window
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev xvfb xauth python3
  # the parse of the built-ins' bodies behind docs/builtins.md's "reads" (tools/builtinref)
  python3-clang-14
  # the pointer test's window lookup (xwininfo) and the X test extension it sends input through
  x11-utils libxtst6
  # the window manager the game's input check plays under (tools/check-game-input.sh)
  openbox
  # the house format (.clang-format)
  clang-format
  # window, input, audio output; GL through libepoxy on Mesa
  libsdl2-dev libepoxy-dev libegl-dev libgl-dev
  libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  # the native cursor extension's X11 animated cursors, and the X server's cursor image its test reads
  libxcursor-dev libxfixes-dev
  # images, archives, fonts, sound
  zlib1g-dev libpng-dev libjpeg-dev libgif-dev libbz2-dev libzip-dev
  libfreetype-dev libfontconfig-dev libogg-dev libvorbis-dev
  # the video player (demuxing, decoding, pixel and sample conversion)
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  # networking (the WebSocket tests' independent peer runs on Debian's python3 with websockets)
  libcurl4-openssl-dev libssl-dev python3-websockets
  # physics
  libbox2d-dev
  # the particle step's vectorised sine, cosine and arc tangent (SLEEF, within one ulp)
  libsleef-dev
  # the packer (stb_rect_pack places the texture pages' images)
  nlohmann-json3-dev libstb-dev
  # the packer's check and reflection of the game's GLSL shaders
  # (glslang-dev's CMake files name glslangValidator, which glslang-tools holds)
  glslang-dev glslang-tools
  # a free TrueType font for building the game's fonts
  fonts-dejavu-core
  # the oblique and condensed faces of the same family (the text library's tests bake the oblique one)
  fonts-dejavu-extra
  # the peer runtime the sprite benchmark's bunnymark is compared with (bench/drawsprites.cpp)
  love
  # the plain-Lua anchors the state-machine and game-step benchmarks are compared with
  # (bench/statekit.cpp, bench/gamestep.cpp), and Lua's C API the interpreter's benchmarks embed
  # (bench/vm_exec.cpp, bench/vm_ops.cpp)
  lua5.4 luajit liblua5.4-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
