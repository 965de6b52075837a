#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer, which stops at its first finding) in build/fuzz
# and runs one on its seed corpus, or each of them in turn.
#   Tools/Fuzz/run-fuzz.sh [SECONDS] [TARGET|all]
#     (default 120, serialized_file; TARGET: serialized_file, webstream,
#     unicode, texture2d, mesh, shader_text, shader_assets, push_payload,
#     load_image, script_fields, font, font_file, game_store,
#     clip_description, animation_constants, audio_sound, audio_clip, input_script,
#     glsl_prepare, cooked_mesh, animation_clip, json_codec, json_reader, animator_assets, save_store,
#     frame_reader, session_replies, link_payloads; all: every one
#     of them, SECONDS each)
# New inputs go to build/fuzz/corpus-TARGET (the committed seeds stay small); a
# crash is written to build/fuzz/crash-* and the script exits non-zero.
# font_file also starts from the installed font files, which its target
# writes to build/fuzz/seeds-font_file (they are not committed).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${1:-120}"
target="${2:-serialized_file}"
build="$root/build/fuzz"
all_targets="serialized_file webstream unicode texture2d mesh shader_text shader_assets push_payload load_image
  script_fields font font_file game_store clip_description animation_constants audio_sound audio_clip input_script glsl_prepare cooked_mesh
  animation_clip json_codec json_reader animator_assets save_store frame_reader session_replies link_payloads"
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
# Configured every time, so a build folder made with other flags is brought up to these.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_DEBUG="$flags" -DCMAKE_CXX_FLAGS_DEBUG="$flags" \
  -DKELTO_BUILD_TESTS=OFF -DKELTO_REPLACE_NEW=OFF -DKELTO_BUILD_FUZZERS=ON >/dev/null

run_one() { # target
  local name=$1 corpus="corpus-$1" max_len=4096 seeds=()
  [ "$name" = serialized_file ] && corpus=corpus
  # A clip's stream holds a whole Ogg file: its headers alone are about 4 KB.
  [ "$name" = audio_clip ] && max_len=16384
  # The humanoid avatar's seed alone is about 9 KB.
  [ "$name" = animator_assets ] && max_len=16384
  mkdir -p "$build/$corpus"
  if [ "$name" = font_file ]; then
    # A font file is read whole: real files are far longer than the default.
    max_len=1048576
    mkdir -p "$build/seeds-font_file"
    KELTO_FUZZ_WRITE_SEEDS="$build/seeds-font_file" "$build/bin/kelto_fuzz_font_file"
    seeds+=("$build/seeds-font_file")
  fi
  (cd "$build" && "./bin/kelto_fuzz_$name" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -artifact_prefix="$build/" "$corpus" "$root/Tools/Fuzz/corpus/$name" "${seeds[@]}")
}

if [ "$target" = all ]; then
  cmake --build "$build" -j "${JOBS:-3}" $(for t in $all_targets; do printf -- '--target kelto_fuzz_%s ' "$t"; done)
  for t in $all_targets; do
    echo "== $t"
    run_one "$t"
  done
else
  cmake --build "$build" -j "${JOBS:-3}" --target "kelto_fuzz_$target"
  run_one "$target"
fi
