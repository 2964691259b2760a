#!/usr/bin/python3
"""The work of `qorvane-cli analyze` (its default options) done with pandas,
as a yardstick for the speed of 生成统计表. Used by bench/run.sh.

    pandas_analyze.py FILE            analyse a plain (unencrypted) grade database
    pandas_analyze.py --layout FILE   print every table's name, columns and rows

The analysis does what the program does on a grade database made by
`qorvane-cli demo`:

- preparation, in its own transaction: blank course scores become 0 and each
  总分 the single-precision sum of the row's course scores (only rows that
  change are written back); the classes 1 .. 30 that have students;
- 级名次: every row of xscj by 总分, highest first, equal totals in table
  order, with its class rank (班名次) and grade rank (级名次, 1, 2, 2, 4);
- one ranking table per course, "<课程>单科成绩排名";
- one table per class, named by the class number (the number 班级 starts
  with, rounded), in 级名次 order;
- under 级名次 and every class table the statistic rows 科人平分, 科最高分,
  及格率 %, 优生率 % and one count row per score band of fsdinfo;
- the old analysis tables dropped first and everything written in one
  transaction, through Python's sqlite3 module.

Values are computed the way the program computes them where that is cheap
(single-precision totals, competition ranks); the odd last digit of a rounded
rate may differ. The tables, their columns and their row counts are the same:
`--layout` prints them so bench/run.sh can compare both results.

Needs python3-pandas (Debian); for the benchmark only, never for the program.
"""

import sqlite3
import sys
import time

import numpy as np
import pandas as pd

MAX_CLASSES = 30
STAT_MARK = "******"
RANK_TABLE = "级名次"
CLASS_RANK = "班名次"
GRADE_RANK = "级名次"
TOTAL = "总分"


def q(name):
    """A table or column name quoted for SQL."""
    return '"' + name.replace('"', '""') + '"'


def single(values):
    """Numbers as a single-precision column keeps them (shortest float32 form)."""
    f32 = np.asarray(values, dtype=np.float64).astype(np.float32)
    out = f32.astype(str).astype(np.float64)
    out[~np.isfinite(f32)] = np.nan
    return out


def round2(values):
    return np.round(np.asarray(values, dtype=np.float64), 2)


def tables_to_drop(courses):
    names = [RANK_TABLE, "各班情况对比", "各班情况对比2", "tempcjdb", "tempmcddb"]
    names += [c + "单科成绩排名" for c in courses]
    names += [str(n) for n in range(1, MAX_CLASSES + 1)]
    names.append("临时")
    return names


def competition_rank(values, is_stat):
    """Ranks of rows already in descending order: 1, 2, 2, 4; a blank takes the
    rank of the row before it; statistic rows keep their place but get no rank."""
    values = np.asarray(values, dtype=np.float64)
    n = len(values)
    rank = np.full(n, np.nan)
    keep = ~np.asarray(is_stat, dtype=bool)
    pos = np.arange(1, n + 1, dtype=np.float64)[keep]
    v = values[keep]
    if len(v) == 0:
        return rank
    # A row starts a new rank when its value differs from the last one that
    # was not blank; blanks carry the rank before them.
    filled = pd.Series(v).ffill().to_numpy()
    new = np.ones(len(v), dtype=bool)
    new[1:] = ~((filled[1:] == filled[:-1]) | np.isnan(v[1:]))
    starts = np.where(new, pos, np.nan)
    starts[0] = 1.0
    rank[keep] = pd.Series(starts).ffill().to_numpy()
    return rank


def descending(frame, column):
    """Rows by one column, highest first, equal values in table order, blanks last."""
    return frame.sort_values(column, ascending=False, kind="stable", na_position="last")


class Marks:
    def __init__(self, kc, courses):
        self.full = np.append(kc["总分"].to_numpy(np.float32), kc["总分"].sum())
        self.passing = np.append(kc["及格分"].to_numpy(np.float32), kc["及格分"].sum())
        self.excellent = np.append(kc["优秀分"].to_numpy(np.float32), kc["优秀分"].sum())
        self.low = np.append(kc["极低分"].to_numpy(np.float32), kc["极低分"].sum())


def statistic_rows(scope, scores, marks):
    """科人平分, 科最高分, 及格率 %, 优生率 % over the rows of one scope."""
    data = scope[scores].to_numpy(np.float64)
    count = len(scope)
    rows = []
    if count:
        avg = single(round2(np.nansum(data.astype(np.float32), axis=0) / np.float32(count)))
        top = np.nan_to_num(np.nanmax(data, axis=0), nan=0.0)
        passed = single(round2((data >= marks.passing).sum(axis=0) / count * 100.0))
        excellent = single(round2((data >= marks.excellent).sum(axis=0) / count * 100.0))
    else:
        avg = passed = excellent = np.full(len(scores), np.nan)
        top = np.zeros(len(scores))
    rows.append(("科人平分", "共%d人" % count, avg))
    rows.append(("科最高分", None, single(round2(top))))
    rows.append(("及格率 %", None, passed))
    rows.append(("优生率 %", None, excellent))
    return rows


def band_plan(con, scores):
    """The countable band settings of fsdinfo: (score column, row name, lo, hi)."""
    try:
        fsd = pd.read_sql_query('select "区间","课程","最小 >=","最大 <" from fsdinfo order by rowid', con)
    except (sqlite3.Error, pd.errors.DatabaseError):
        return [], []
    plan, names = [], []
    for column in scores:
        for number, course, lo, hi in fsd.itertuples(index=False, name=None):
            if str(course).strip().lower() != column.lower():
                continue
            try:
                e = float(number)
            except (TypeError, ValueError):
                continue
            if e != int(e) or not 0 <= e <= 30 or lo is None or hi is None or pd.isna(lo) or pd.isna(hi):
                continue
            name = "分数段%d" % int(e)
            if name not in names:
                names.append(name)
            plan.append((column, name, np.float32(lo), np.float32(hi)))
    return plan, names


def band_rows(scope, scores, plan, names):
    counts = {name: np.full(len(scores), np.nan) for name in names}
    for column, name, lo, hi in plan:
        v = scope[column].to_numpy(np.float32)
        hit = (v == lo) if lo == hi else ((v >= lo) & (v < hi))
        counts[name][scores.index(column)] = float(np.count_nonzero(hit))
    return [(name, "人数", counts[name]) for name in names]


def extra_frame(rows, columns, scores):
    """Statistic and band rows as rows of a rank table."""
    frame = pd.DataFrame({c: [None] * len(rows) for c in columns}, dtype=object)
    if not rows:
        return frame
    frame["学号"] = STAT_MARK
    frame["姓名"] = [r[0] for r in rows]
    frame["班级"] = [r[1] for r in rows]
    values = np.vstack([r[2] for r in rows])
    for i, c in enumerate(scores):
        frame[c] = values[:, i]
    frame[CLASS_RANK] = np.nan
    frame[GRADE_RANK] = np.nan
    return frame


def write_table(con, name, definitions, frame):
    con.execute("create table %s(%s)" % (q(name), ",".join(definitions)))
    marks = ",".join("?" * len(frame.columns))
    con.executemany("insert into %s values(%s)" % (q(name), marks), frame.itertuples(index=False, name=None))
    return len(frame)


def prepare(con, courses):
    """Blank scores to 0 and totals recomputed, in their own transaction."""
    cols = ",".join(q(c) for c in ["学号", "姓名", "班级"] + courses + [TOTAL])
    xs = pd.read_sql_query("select rowid as rid, %s from xscj order by rowid" % cols, con)
    scores = xs[courses].apply(pd.to_numeric, errors="coerce")
    blanks = scores.isna()
    scores = scores.fillna(0.0)
    total = single(scores.to_numpy(np.float32).sum(axis=1, dtype=np.float32))
    old = pd.to_numeric(xs[TOTAL], errors="coerce").to_numpy(np.float64)
    change = blanks.any(axis=1).to_numpy() | ~(old == total)
    assign = ",".join("%s=ifnull(%s,0)" % (q(c), q(c)) for c in courses)
    con.execute("begin")
    con.executemany(
        "update xscj set %s,%s=? where rowid=?" % (assign, q(TOTAL)),
        zip(total[change].tolist(), xs["rid"][change].tolist()),
    )
    con.execute("commit")
    return int(blanks.to_numpy().sum()), int(len(xs))


def analyze(path):
    t0 = time.perf_counter()
    con = sqlite3.connect(path, isolation_level=None)
    kc = pd.read_sql_query('select "课程","总分","及格分","优秀分","极低分" from kcinfo order by rowid', con)
    for c in ["总分", "及格分", "优秀分", "极低分"]:
        kc[c] = pd.to_numeric(kc[c], errors="coerce").fillna(0.0).astype(np.float32)
    courses = [str(c) for c in kc["课程"]]
    blanks, students = prepare(con, courses)
    t_prepare = time.perf_counter()

    # ---- read xscj once, as the program does after its preparation
    layout = con.execute("pragma table_info(xscj)").fetchall()
    columns = [r[1] for r in layout]
    definitions = [q(r[1]) + (" " + r[2] if r[2] else "") for r in layout]
    xs = pd.read_sql_query("select %s from xscj order by rowid" % ",".join(q(c) for c in columns), con)
    scores = courses + [TOTAL]
    for c in scores:
        xs[c] = pd.to_numeric(xs[c], errors="coerce")
    xs["学号"] = xs["学号"].where(xs["学号"].isna(), xs["学号"].astype(str))
    is_stat = (xs["学号"] == STAT_MARK).to_numpy()
    # The class of a row: the number 班级 starts with ("3", "03", "3班"),
    # rounded half to even; classes 1 .. 30 get a table.
    leading = xs["班级"].astype(str).str.extract(r"^\s*([+-]?(?:\d+\.?\d*|\.\d+))", expand=False)
    class_number = np.rint(pd.to_numeric(leading, errors="coerce").to_numpy(np.float64))
    class_number = np.where((class_number >= 1) & (class_number <= MAX_CLASSES), class_number, 0).astype(int)
    present = sorted(set(class_number[class_number > 0].tolist()))
    marks = Marks(kc, courses)
    plan, band_names = band_plan(con, scores)

    # ---- 级名次
    grade = descending(xs, TOTAL).copy()
    grade_stat = (grade["学号"] == STAT_MARK).to_numpy()
    grade[GRADE_RANK] = competition_rank(grade[TOTAL].to_numpy(), grade_stat)
    grade[CLASS_RANK] = np.nan
    grade_class = class_number[grade.index.to_numpy()]
    rank_columns = columns + [CLASS_RANK, GRADE_RANK]
    rank_definitions = definitions + [q(CLASS_RANK) + " single", q(GRADE_RANK) + " single"]

    # ---- class tables, each row's class rank going back to its 级名次 row
    class_frames = []
    for n in present:
        members = grade[grade_class == n]
        rank = competition_rank(members[TOTAL].to_numpy(), (members["学号"] == STAT_MARK).to_numpy())
        grade.loc[members.index, CLASS_RANK] = rank
        members = members.copy()
        members[CLASS_RANK] = rank
        students_only = members[members["学号"] != STAT_MARK]
        extra = statistic_rows(students_only, scores, marks) + band_rows(students_only, scores, plan, band_names)
        class_frames.append((str(n), members, extra))
    grade_extra = statistic_rows(xs, scores, marks) + band_rows(xs[~is_stat], scores, plan, band_names)

    # ---- single-subject rankings
    subject_frames = []
    for c in courses:
        order = descending(xs[["学号", "姓名", "班级", c]], c)
        ranked = order.copy()
        ranked[GRADE_RANK] = competition_rank(order[c].to_numpy(), (order["学号"] == STAT_MARK).to_numpy())
        subject_frames.append((c, ranked))
    t_compute = time.perf_counter()

    # ---- everything written in one transaction
    written = 0
    con.execute("begin")
    try:
        for name in tables_to_drop(courses):
            con.execute("drop table if exists %s" % q(name))
        frame = pd.concat([grade[rank_columns], extra_frame(grade_extra, rank_columns, scores)], ignore_index=True)
        written += write_table(con, RANK_TABLE, rank_definitions, frame)
        for c, ranked in subject_frames:
            defs = ['"学号" text(20)', '"姓名" text(10)', '"班级" text(12)', q(c) + " single", q(GRADE_RANK) + " single"]
            written += write_table(con, c + "单科成绩排名", defs, ranked)
        for name, members, extra in class_frames:
            frame = pd.concat([members[rank_columns], extra_frame(extra, rank_columns, scores)], ignore_index=True)
            written += write_table(con, name, rank_definitions, frame)
        con.execute("commit")
    except BaseException:
        con.execute("rollback")
        raise
    con.close()
    t_write = time.perf_counter()
    print(
        "%d 名学生，%d 个空白成绩记为 0；%d 张表，共写入 %d 行。"
        % (students, blanks, 1 + len(subject_frames) + len(class_frames), written)
    )
    print(
        "用时：准备 %.3f 秒，读取与计算 %.3f 秒，写入 %.3f 秒，共 %.3f 秒。"
        % (t_prepare - t0, t_compute - t_prepare, t_write - t_compute, t_write - t0)
    )


def print_layout(path):
    """One line per table: name, columns, row count; sorted by name."""
    con = sqlite3.connect(path)
    names = [r[0] for r in con.execute("select name from sqlite_master where type='table' order by name")]
    for name in names:
        cols = [r[1] for r in con.execute("pragma table_info(%s)" % q(name))]
        rows = con.execute("select count(*) from %s" % q(name)).fetchone()[0]
        print("%s\t%s\t%d" % (name, ",".join(cols), rows))
    con.close()


def main(argv):
    if len(argv) == 3 and argv[1] == "--layout":
        print_layout(argv[2])
        return 0
    if len(argv) != 2 or argv[1].startswith("-"):
        sys.stderr.write("用法: pandas_analyze.py 文件 | pandas_analyze.py --layout 文件\n")
        return 1
    analyze(argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
