#!/usr/bin/env bash
# Runs the fuzz target. Usage: fuzz/run.sh BUILD_DIR [libFuzzer options...]
# e.g. fuzz/run.sh build-fuzz -max_total_time=120
# The seeds are made afresh from the build's corpus (TRANSBAS_CORPUS_DIR) and examples/: programs cut
# into pieces of whole lines of about 1000 bytes, small enough for quick runs that mutations
# grow up to -max_len, each behind the header of choices (all off; the examples also with the
# hardcopy, Esc, a full disk, small reads). The grown corpus stays in
# BUILD_DIR/fuzz-corpus, findings go to BUILD_DIR/fuzz-findings.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: fuzz/run.sh BUILD_DIR [libFuzzer options...]}" && pwd)"
shift

seeds="$build/fuzz-seeds"
rm -rf "$seeds"
mkdir -p "$seeds" "$build/fuzz-corpus" "$build/fuzz-findings"
pieces="$(mktemp -d)"
trap 'rm -rf "$pieces"' EXIT

seed() {  # seed HEADER-AS-PRINTF-ESCAPES FILE NAME
  { printf "$1"; cat "$2"; } > "$seeds/$3"
}
# The corpus the build was configured with.
corpus="$(sed -n 's/^TRANSBAS_CORPUS_DIR:PATH=//p' "$build/CMakeCache.txt")"
for program in "$corpus"/*.bas "$top"/examples/*.bas; do
  [ -f "$program" ] || continue
  name="$(basename "$program" .bas)"
  split -C 1000 -d -a 3 "$program" "$pieces/$name."
done
for piece in "$pieces"/*; do
  seed '\0\0\0\0\0\0' "$piece" "$(basename "$piece")"
done
for program in "$top"/examples/*.bas; do
  name="$(basename "$program" .bas)"
  seed '\1\0\0\0\0\0' "$program" "$name.hardcopy"
  seed '\0\5\0\0\7\0' "$program" "$name.esc"
  seed '\0\0\0\10\0\0' "$program" "$name.full-sba"
  seed '\1\0\0\11\3\0' "$program" "$name.full-for"
done

exec "$build/fuzz/transbas_fuzz" -max_len=4096 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$build/fuzz-findings/" "$@" "$build/fuzz-corpus" "$seeds"
