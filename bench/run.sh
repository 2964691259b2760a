#!/usr/bin/env bash
# Times 生成统计表 (qorvane-cli analyze) on demonstration grade databases and
# compares it with a floor measured on the same machine in the same run:
# writing the same number of rows into a fresh database (bench_floor).
#
#   bench/run.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to ./build, RUNS (per size) to 5. See bench/README.md.
set -euo pipefail

BUILD=${1:-build}
RUNS=${2:-5}
CLI="$BUILD/qorvane-cli"
FLOOR="$BUILD/bench/bench_floor"
TIME=/usr/bin/time

for f in "$CLI" "$FLOOR"; do
  if [[ ! -x "$f" ]]; then
    echo "找不到 $f：请先构建 qorvane-cli 和 bench_floor（cmake --build $BUILD --target qorvane-cli bench_floor）。" >&2
    exit 1
  fi
done
if [[ ! -x "$TIME" ]]; then
  echo "需要 /usr/bin/time（Debian 软件包 time）来量峰值内存。" >&2
  exit 1
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
max() { sort -g | tail -n 1; }

# bench STUDENTS COURSES CLASSES TARGET_SECONDS TARGET_MIB
bench() {
  local students=$1 courses=$2 classes=$3 target_s=$4 target_mib=$5
  local demo="$WORK/demo_${students}.mdb"
  "$CLI" demo "$demo" --students "$students" --classes "$classes" --courses "$courses" --seed 11 >/dev/null

  local times=() reruns=() mems=() floors=() out rows extra
  for ((i = 1; i <= RUNS; i++)); do
    # The first analysis of a database: a fresh copy each time.
    cp "$demo" "$WORK/run.mdb"
    "$TIME" -f "%e %M" -o "$WORK/time" "$CLI" analyze "$WORK/run.mdb" >"$WORK/out"
    read -r t m <"$WORK/time"
    times+=("$t")
    mems+=("$m")
    # The same analysis again: the tables of the first run are dropped first.
    "$TIME" -f "%e %M" -o "$WORK/time" "$CLI" analyze "$WORK/run.mdb" >/dev/null
    read -r t m <"$WORK/time"
    reruns+=("$t")
    mems+=("$m")

    rows=$(grep -o '共写入 [0-9]* 行' "$WORK/out" | grep -o '[0-9]*')
    extra=$(grep -o '[0-9]* 个统计行，[0-9]* 个分数段人数行' "$WORK/out" | grep -o '[0-9]*' | awk '{ s += $1 } END { print s }')
    read -r f frows < <("$FLOOR" "$WORK/floor.mdb" --students "$students" --courses "$courses" --classes "$classes" --extra "$extra")
    floors+=("$f")
    if [[ "$frows" != "$rows" ]]; then
      echo "警告：基准写入 $frows 行，分析写入 $rows 行。" >&2
    fi
  done

  local t_med r_med f_med mem_kib mem_mib ratio
  t_med=$(printf '%s\n' "${times[@]}" | median)
  r_med=$(printf '%s\n' "${reruns[@]}" | median)
  f_med=$(printf '%s\n' "${floors[@]}" | median)
  mem_kib=$(printf '%s\n' "${mems[@]}" | max)
  mem_mib=$(awk -v k="$mem_kib" 'BEGIN { printf "%.1f", k / 1024 }')
  ratio=$(awk -v a="$t_med" -v b="$f_med" 'BEGIN { printf "%.2f", a / b }')

  echo "== $students 名学生 × $courses 门课程 × $classes 个班（$RUNS 次，取中位数）"
  echo "   写入行数            $rows"
  echo "   analyze（首次）     ${t_med} 秒   各次: ${times[*]}"
  echo "   analyze（再次）     ${r_med} 秒   各次: ${reruns[*]}"
  echo "   基准（只写入）      ${f_med} 秒   各次: ${floors[*]}"
  echo "   与基准之比          ${ratio}"
  echo "   峰值内存            ${mem_mib} MiB"
  local misses=()
  awk -v a="$t_med" -v t="$target_s" 'BEGIN { exit !(a < t) }' || misses+=("用时应 < ${target_s} 秒")
  awk -v r="$ratio" 'BEGIN { exit !(r <= 2) }' || misses+=("与基准之比应 ≤ 2")
  if [[ -n "$target_mib" ]]; then
    awk -v m="$mem_mib" -v t="$target_mib" 'BEGIN { exit !(m < t) }' || misses+=("峰值内存应 < ${target_mib} MiB")
  fi
  if ((${#misses[@]})); then
    echo "   目标                未达标：${misses[*]}"
  else
    echo "   目标                达标"
  fi
}

echo "机器: $(nproc) 核, $(uname -m), 负载 $(cut -d' ' -f1-3 /proc/loadavg)"
bench 3000 9 30 0.25 ""
bench 100000 20 30 6 1024
