#!/usr/bin/env bash
# Builds the line format's libFuzzer target (net/fuzz_net.cpp) with clang,
# AddressSanitizer and UBSan, and runs it for a while on a copy of the seeds.
#
#   tests/net/fuzz/run.sh [SECONDS]
#
# It compiles the few sources the line format needs against Qt Core (found
# through pkg-config, moc beside it), so no CMake build is needed. BUILD_DIR
# (default: build-fuzz in the repository) holds the binary, the growing
# corpus and any crash files. Extra libFuzzer flags: FUZZ_FLAGS.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
SECONDS_TO_RUN="${1:-60}"
BUILD_DIR="${BUILD_DIR:-$ROOT/build-fuzz}"
OBJ="$BUILD_DIR/obj-net"
mkdir -p "$OBJ" "$BUILD_DIR/corpus-net" "$BUILD_DIR/crashes-net"

CXX="${CXX:-clang++}"
read -r -a QT_CFLAGS <<<"$(pkg-config --cflags Qt6Core)"
read -r -a QT_LIBS <<<"$(pkg-config --libs Qt6Core)"
MOC="$(pkg-config --variable=libexecdir Qt6Core)/moc"
[ -x "$MOC" ] || MOC="$(qtpaths6 --query QT_HOST_LIBEXECS)/moc"
# Qt is built with -reduce-relocations, so code using it must be position independent.
FLAGS=(-std=c++20 -O1 -g -fPIC -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
       -I "$ROOT" "${QT_CFLAGS[@]}")

"$MOC" -f"net/clsCommands.h" "$ROOT/net/clsCommands.h" -o "$OBJ/moc_clsCommands.cpp"
sources=("$ROOT/net/clsCommands.cpp" "$OBJ/moc_clsCommands.cpp" "$ROOT/support/Text.cpp" "$ROOT/vbscript/Error.cpp")
objects=()
for src in "${sources[@]}"; do
  obj="$OBJ/$(basename "$src" .cpp).o"
  "$CXX" "${FLAGS[@]}" -c "$src" -o "$obj" &
  objects+=("$obj")
done
wait
"$CXX" "${FLAGS[@]}" -fsanitize=fuzzer "$ROOT/net/fuzz_net.cpp" "${objects[@]}" "${QT_LIBS[@]}" -o "$BUILD_DIR/fuzz_net"

cp -n "$ROOT"/tests/net/fuzz/corpus/* "$BUILD_DIR/corpus-net/" 2>/dev/null || true
cd "$BUILD_DIR"
exec ./fuzz_net -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 \
  -dict="$ROOT/tests/net/fuzz/net.dict" -print_final_stats=1 \
  -artifact_prefix="crashes-net/" ${FUZZ_FLAGS:-} corpus-net
