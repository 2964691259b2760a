#!/usr/bin/env bash
# Builds the readers' fuzz targets with clang (into build-fuzz) and runs each
# one for the given number of seconds (default 25), seeded with the test
# fixtures. New inputs that reach new code stay in build-fuzz/corpus/<target>
# for the next run; a crash stops the run and is written to
# build-fuzz/crashes/<target>-crash-<hash>.
#
#   scripts/fuzz.sh            # every target, 25 s each
#   scripts/fuzz.sh 3600 xls   # the .xls reader for an hour
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-25}
shift || true
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then TARGETS=(xls xlsx ods csv access); fi
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
# A fixed seed by default, so a short run walks the same inputs each time (a
# crash it finds can be found again); FUZZ_SEED=0 lets libFuzzer choose.
SEED=${FUZZ_SEED:-1}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQV_ASSERTIONS=ON -DQV_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
build_targets=()
for t in "${TARGETS[@]}"; do build_targets+=(--target "fuzz_$t"); done
case " ${TARGETS[*]} " in *" access "*) build_targets+=(--target fuzz_access_seeds);; esac
cmake --build "$BUILD" -j"$(nproc)" "${build_targets[@]}"

# Seeds: the test fixtures of each kind.
seeds="$BUILD/seeds"
rm -rf "$seeds"
for kind in xls xlsx ods; do
  mkdir -p "$seeds/$kind"
  cp tests/output/damaged/*."$kind" "$seeds/$kind/" 2>/dev/null || true
  cp tests/fixtures/fuzz/"$kind"/* "$seeds/$kind/" 2>/dev/null || true
done
mkdir -p "$seeds/csv" "$seeds/access"
printf '学号,姓名,班级,语文\r\n2024001,张三,1,98.5\r\n"2024002","李""四",2,\r\n' >"$seeds/csv/utf8.csv"
printf '\xef\xbb\xbf学号,姓名\n1,"两\n行"\n' >"$seeds/csv/bom.csv"
printf '\xd1\xa7\xba\xc5,\xd0\xd5\xc3\xfb\n1,\xd5\xc5\xc8\xfd\n' >"$seeds/csv/gb18030.csv"
cp tests/fixtures/fuzz/csv/* "$seeds/csv/" 2>/dev/null || true
case " ${TARGETS[*]} " in *" access "*) "$BUILD/fuzz/fuzz_access_seeds" "$seeds/access";; esac
cp tests/fixtures/fuzz/access/* "$seeds/access/" 2>/dev/null || true

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
mkdir -p "$BUILD/crashes"
for t in "${TARGETS[@]}"; do
  corpus="$BUILD/corpus/$t"
  mkdir -p "$corpus"
  echo "fuzz_$t: ${SECONDS_EACH} s"
  "$BUILD/fuzz/fuzz_$t" "$corpus" "$seeds/$t" -max_total_time="$SECONDS_EACH" -seed="$SEED" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=0 -artifact_prefix="$BUILD/crashes/$t-" 2>"$BUILD/fuzz_$t.log" || {
    tail -60 "$BUILD/fuzz_$t.log"
    echo "fuzz_$t found a crash: see $BUILD/crashes/"
    exit 1
  }
  tail -1 "$BUILD/fuzz_$t.log"
done
