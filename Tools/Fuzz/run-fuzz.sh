#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer, which stops at its first finding) in build/fuzz
# and runs one on its seed corpus.
#   Tools/Fuzz/run-fuzz.sh [SECONDS] [TARGET]   (default 120, serialized_file;
#                                               TARGET: serialized_file, webstream,
#                                               unicode, texture2d, mesh, shader_text,
#                                               shader_assets, push_payload, load_image,
#                                               script_fields, font, game_store,
#                                               clip_description, animation_constants, audio_sound)
# New inputs go to build/fuzz/corpus-TARGET (the committed seeds stay small); a
# crash is written to build/fuzz/crash-* and the script exits non-zero.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${1:-120}"
target="${2:-serialized_file}"
build="$root/build/fuzz"
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
# Configured every time, so a build folder made with other flags is brought up to these.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_DEBUG="$flags" -DCMAKE_CXX_FLAGS_DEBUG="$flags" \
  -DKELTO_BUILD_TESTS=OFF -DKELTO_REPLACE_NEW=OFF -DKELTO_BUILD_FUZZERS=ON >/dev/null
cmake --build "$build" -j "${JOBS:-3}" --target "kelto_fuzz_$target"
corpus="corpus-$target"
[ "$target" = serialized_file ] && corpus=corpus
mkdir -p "$build/$corpus"
cd "$build"
"./bin/kelto_fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -artifact_prefix="$build/" "$corpus" "$root/Tools/Fuzz/corpus/$target"
