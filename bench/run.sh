#!/usr/bin/env bash
# Times 生成统计表 (qorvane-cli analyze) on demonstration grade databases and
# compares it with a floor measured on the same machine in the same run:
# writing the same number of rows into a fresh database (bench_floor), and
# with the same work done by a pandas script (pandas_analyze.py).
#
#   bench/run.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to ./build (configured with -DQV_BENCH=ON), RUNS (per
# size) to 5. FLOOR_ARGS passes settings to bench_floor; PYTHON names the
# interpreter that has pandas (default /usr/bin/python3). See bench/README.md.
set -euo pipefail

BUILD=${1:-build}
RUNS=${2:-5}
CLI="$BUILD/qorvane-cli"
FLOOR="$BUILD/bench/bench_floor"
PANDAS="$(cd "$(dirname "$0")" && pwd)/pandas_analyze.py"
PYTHON=${PYTHON:-/usr/bin/python3}
FLOOR_ARGS=${FLOOR_ARGS:-}
TIME=/usr/bin/time

for f in "$CLI" "$FLOOR"; do
  if [[ ! -x "$f" ]]; then
    echo "找不到 $f：请先以 -DQV_BENCH=ON 配置并构建 qorvane-cli 和 bench_floor（见 bench/README.md）。" >&2
    exit 1
  fi
done
if [[ ! -x "$TIME" ]]; then
  echo "需要 /usr/bin/time（Debian 软件包 time）来量峰值内存。" >&2
  exit 1
fi
WITH_PANDAS=1
if ! "$PYTHON" -c 'import pandas' 2>/dev/null; then
  WITH_PANDAS=0
  echo "提示：$PYTHON 没有 pandas（Debian 软件包 python3-pandas），这次不做 pandas 对比。" >&2
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
max() { sort -g | tail -n 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# A fresh copy of the demo database, written out to disk so that flushing the
# copy is not counted in the first commit of whatever runs on it.
fresh() {
  cp "$1" "$2"
  sync "$2"
}

# timed COMMAND...: runs it and sets wall (seconds), cpu (user + system seconds) and kib (peak)
timed() {
  "$TIME" -f "%e %U %S %M" -o "$WORK/time" "$@"
  read -r wall user sys kib <"$WORK/time"
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
}

# bench STUDENTS COURSES CLASSES TARGET_SECONDS TARGET_MIB TARGET_PANDAS_RATIO
bench() {
  local students=$1 courses=$2 classes=$3 target_s=$4 target_mib=$5 target_pandas=$6
  local demo="$WORK/demo_${students}.mdb"
  "$CLI" demo "$demo" --students "$students" --classes "$classes" --courses "$courses" --seed 11 >/dev/null

  local times=() cpus=() reruns=() mems=() floors=() ptimes=() pcpus=() pmems=() rows extra layout=""
  for ((i = 1; i <= RUNS; i++)); do
    # The first analysis of a database: a fresh copy each time.
    fresh "$demo" "$WORK/run.mdb"
    timed "$CLI" analyze "$WORK/run.mdb" >"$WORK/out"
    times+=("$wall")
    cpus+=("$cpu")
    mems+=("$kib")
    # The same analysis again: the tables of the first run are dropped first.
    timed "$CLI" analyze "$WORK/run.mdb" >/dev/null
    reruns+=("$wall")
    mems+=("$kib")

    rows=$(grep -o '共写入 [0-9]* 行' "$WORK/out" | grep -o '[0-9]*')
    extra=$(grep -o '[0-9]* 个统计行，[0-9]* 个分数段人数行' "$WORK/out" | grep -o '[0-9]*' | awk '{ s += $1 } END { print s }')
    # shellcheck disable=SC2086
    read -r f frows < <("$FLOOR" "$WORK/floor.mdb" --students "$students" --courses "$courses" --classes "$classes" --extra "$extra" $FLOOR_ARGS)
    floors+=("$f")
    if [[ "$frows" != "$rows" ]]; then
      echo "警告：基准写入 $frows 行，分析写入 $rows 行。" >&2
    fi

    if ((WITH_PANDAS)); then
      fresh "$demo" "$WORK/pandas.mdb"
      timed "$PYTHON" "$PANDAS" "$WORK/pandas.mdb" >/dev/null
      ptimes+=("$wall")
      pcpus+=("$cpu")
      pmems+=("$kib")
      if [[ -z "$layout" ]]; then
        # Both wrote the same tables, columns and rows (the first analysis only).
        fresh "$demo" "$WORK/check.mdb"
        "$CLI" analyze "$WORK/check.mdb" >/dev/null
        if diff <("$PYTHON" "$PANDAS" --layout "$WORK/check.mdb") <("$PYTHON" "$PANDAS" --layout "$WORK/pandas.mdb") >"$WORK/layout.diff"; then
          layout="相同"
        else
          layout="不同（见下）"
        fi
      fi
    fi
  done

  local t_med c_med r_med f_med mem_kib mem_mib floor_ratio
  t_med=$(printf '%s\n' "${times[@]}" | median)
  c_med=$(printf '%s\n' "${cpus[@]}" | median)
  r_med=$(printf '%s\n' "${reruns[@]}" | median)
  f_med=$(printf '%s\n' "${floors[@]}" | median)
  mem_kib=$(printf '%s\n' "${mems[@]}" | max)
  mem_mib=$(awk -v k="$mem_kib" 'BEGIN { printf "%.1f", k / 1024 }')
  floor_ratio=$(ratio "$t_med" "$f_med")

  echo "== $students 名学生 × $courses 门课程 × $classes 个班（$RUNS 次，取中位数）"
  echo "   写入行数            $rows"
  echo "   analyze（首次）     ${t_med} 秒（CPU ${c_med} 秒）   各次: ${times[*]}"
  echo "   analyze（再次）     ${r_med} 秒   各次: ${reruns[*]}"
  echo "   基准（只写入）      ${f_med} 秒   各次: ${floors[*]}${FLOOR_ARGS:+   设置: $FLOOR_ARGS}"
  echo "   与基准之比          ${floor_ratio}"
  echo "   峰值内存            ${mem_mib} MiB"
  local misses=()
  awk -v a="$t_med" -v t="$target_s" 'BEGIN { exit !(a < t) }' || misses+=("用时应 < ${target_s} 秒")
  awk -v r="$floor_ratio" 'BEGIN { exit !(r <= 2) }' || misses+=("与基准之比应 ≤ 2")
  if [[ -n "$target_mib" ]]; then
    awk -v m="$mem_mib" -v t="$target_mib" 'BEGIN { exit !(m < t) }' || misses+=("峰值内存应 < ${target_mib} MiB")
  fi
  if ((WITH_PANDAS)); then
    local p_med pc_med pmem_mib p_ratio pc_ratio
    p_med=$(printf '%s\n' "${ptimes[@]}" | median)
    pc_med=$(printf '%s\n' "${pcpus[@]}" | median)
    pmem_mib=$(awk -v k="$(printf '%s\n' "${pmems[@]}" | max)" 'BEGIN { printf "%.1f", k / 1024 }')
    p_ratio=$(ratio "$p_med" "$t_med")
    pc_ratio=$(ratio "$pc_med" "$c_med")
    echo "   pandas              ${p_med} 秒（CPU ${pc_med} 秒，峰值内存 ${pmem_mib} MiB）   各次: ${ptimes[*]}"
    echo "   pandas / analyze    ${p_ratio}（按 CPU 时间 ${pc_ratio}）   结果的表、列与行数：${layout}"
    if [[ "$layout" != "相同" ]]; then
      sed 's/^/   /' "$WORK/layout.diff" | head -n 20
      misses+=("pandas 与 analyze 的结果不一致")
    fi
    if [[ -n "$target_pandas" ]]; then
      awk -v r="$p_ratio" -v t="$target_pandas" 'BEGIN { exit !(r >= t) }' || misses+=("pandas / analyze 应 ≥ ${target_pandas}")
    fi
  fi
  if ((${#misses[@]})); then
    echo "   目标                未达标：${misses[*]}"
  else
    echo "   目标                达标"
  fi
}

echo "机器: $(nproc) 核, $(uname -m), 负载 $(cut -d' ' -f1-3 /proc/loadavg)"
bench 3000 9 30 0.1 "" ""
bench 100000 20 30 6 1024 5
echo "结束时负载 $(cut -d' ' -f1-3 /proc/loadavg)"
