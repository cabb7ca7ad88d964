#!/usr/bin/env bash
# Builds the VXI-11 reply parser's fuzz target with clang's libFuzzer (plus
# the address and undefined-behaviour sanitizers), then either
#   run-vxi11-fuzz.sh --replay    runs every input of the committed corpus
#                                 (tests/drivers/vxi11/fuzz_corpus) once;
#   run-vxi11-fuzz.sh SECONDS     explores from it for SECONDS (1 to 3600).
# VXI11_FUZZ_BUILD_DIR chooses the build folder (default build/fuzz-vxi11),
# VXI11_FUZZ_CXX the compiler. Inputs that reach new code are worth
# committing: vxi11_reply_fuzz -merge=1 tests/drivers/vxi11/fuzz_corpus BUILD_FOLDER/corpus
set -euo pipefail

usage() { echo "usage: $0 --replay | SECONDS   (1 to 3600)" >&2; exit 2; }
[[ $# -eq 1 ]] || usage
if [[ $1 != --replay ]]; then
  [[ $1 =~ ^[0-9]+$ ]] && (( $1 >= 1 && $1 <= 3600 )) || usage
fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${VXI11_FUZZ_BUILD_DIR:-$root/build/fuzz-vxi11}")
cxx=${VXI11_FUZZ_CXX:-clang++}
committed="$root/tests/drivers/vxi11/fuzz_corpus"
mkdir -p "$out/corpus"

sources=(
  "$root/tests/drivers/vxi11/reply_fuzz.cpp"
  "$root/drivers/vxi11/messages.cpp"
  "$root/drivers/vxi11/rpc_message.cpp"
  "$root/drivers/vxi11/xdr.cpp"
)
fuzzer="$out/vxi11_reply_fuzz"
if [[ ! -x $fuzzer ]] || [[ -n $(find "${sources[@]}" "$root/drivers/vxi11" -newer "$fuzzer" -print -quit) ]]; then
  "$cxx" -std=c++20 -O1 -g -Wall -Wextra \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$root" "${sources[@]}" -o "$fuzzer"
fi

cd "$out"
if [[ $1 == --replay ]]; then
  exec "$fuzzer" -runs=0 -timeout=10 -rss_limit_mb=2048 "$committed"
fi
exec "$fuzzer" -max_total_time="$1" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 corpus "$committed"
