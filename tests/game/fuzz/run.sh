#!/usr/bin/env bash
# Builds game/fuzz_game_host.cpp with clang, AddressSanitizer, UBSan and
# libFuzzer, and runs it for a while on a copy of the seeds:
#
#   tests/game/fuzz/run.sh [SECONDS]
#
# Each input is VBScript text run as a received game type's code is run: as
# a category, as "Initialize", as a dice vector's condition and as a language
# pack's constant, on a headless game whose program and data folders are
# scratch folders. Besides the sanitizers it aborts when a run reached beyond
# them, opened a socket, changed a game type or language pack, left more in
# the game's objects than the caps allow, or broke the game.
#
# BUILD_DIR (default: build-fuzz in the repository) holds the CMake build
# (cmake-game), the growing corpus, crash files and the scratch folders of
# the running fuzzer (tmp-game). Extra libFuzzer flags: FUZZ_FLAGS. A crash
# file runs again as `BUILD_DIR/cmake-game/bin/fuzz_game_host FILE`, which
# tells what each run gave with NELVO_FUZZ_GAME_VERBOSE=1.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
SECONDS_TO_RUN="${1:-60}"
BUILD_DIR="${BUILD_DIR:-$ROOT/build-fuzz}"
CMAKE_DIR="$BUILD_DIR/cmake-game"
CORPUS="$BUILD_DIR/corpus-game"
CRASHES="$BUILD_DIR/crashes-game"
SCRATCH="$BUILD_DIR/tmp-game"
mkdir -p "$CORPUS" "$CRASHES" "$SCRATCH"

SAN="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S "$ROOT" -B "$CMAKE_DIR" -G Ninja -DNELVO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="${CC:-clang}" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" \
  -DCMAKE_CXX_FLAGS="$SAN" -DCMAKE_C_FLAGS="$SAN" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
# The game types are built by nelvo-gtf of this build: its leaks at exit are
# no concern here.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$CMAKE_DIR" --target fuzz_game_host -j "${JOBS:-2}"

# libFuzzer takes one dictionary: the game's members and the engine's words.
DICT="$BUILD_DIR/game-combined.dict"
cat "$ROOT/tests/game/fuzz/game.dict" "$ROOT/tests/vbscript/fuzz/vbscript.dict" >"$DICT"

cp -n "$ROOT"/tests/game/fuzz/corpus/* "$CORPUS/" 2>/dev/null || true
# The shipped game types' entries, one seed each.
for gtt in "$ROOT"/data/gametypes/*.gtt; do
  awk -v out="$CORPUS/gtt_$(basename "$gtt" .gtt)_" '
    /^\[[0-9]+\] / { n++; file = out n; printf "" > file; next }
    n && /^    / { print substr($0, 5) >> file }' "$gtt"
done

# Scratch folders of fuzzers that ended in a crash stay behind; each run
# starts clean. The target makes its own inside, one per process.
rm -rf "${SCRATCH:?}"/nelvo-fuzz-game-*
# An input may take the engine's 250 ms in each of its runs and a few
# constants more; -timeout leaves room for that and the teardown.
TMPDIR="$SCRATCH" exec "$CMAKE_DIR/bin/fuzz_game_host" -max_total_time="$SECONDS_TO_RUN" \
  -max_len=16384 -timeout=20 -rss_limit_mb=3072 -dict="$DICT" -print_final_stats=1 \
  -artifact_prefix="$CRASHES/" ${FUZZ_FLAGS:-} "$CORPUS"
