// The one-key export commands of the main and analysis windows, with their
// dialogs and messages (through the prompter).
#pragma once

namespace qv {

class BusyBanner;
class Database;

// 一键导出 of the analysis window: 全年级 and the flagged classes.
void oneKeyExportAnalysis(Database &db, BusyBanner *banner = nullptr);
// Menu 一键导出各班成绩分析: asks before going on past a missing table; the
// classes of xscj join the class flags first.
void oneKeyExportAllAnalysis(Database &db, BusyBanner *banner = nullptr);
// Menu 一键导出各班分析对比: the class comparison and rank-segment tables.
void oneKeyExportAllComparison(Database &db, BusyBanner *banner = nullptr);

}  // namespace qv
