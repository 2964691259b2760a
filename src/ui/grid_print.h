// 打印 / 预览 of a grid window: a warning about column widths, an optional
// title typed by the user, then the grid's rows and columns as they are on
// the screen (current widths, column headers) on as many pages as needed,
// with the title as an italic page header and a footer, in the print
// preview. Every grid window calls printGrid() with its own words.
#pragma once

#include <QString>

namespace qv {

class DataGrid;
class PageWriter;

struct GridPrintTexts {
    QString warning;     // shown first (W1, W2 or W3)
    QString question;    // "想要给打印的……添上一个标题吗？"
    QString word;        // table word: the default title is SchoolName GradeName word
    QString inputTitle;  // title of the input box
    bool productMark = true;  // footer "* Qorvane" at the left
};

namespace gridprint {
QString warningW1();
QString warningW2();
QString warningW3();
// The words of the windows (SchoolName and GradeName as they are now).
GridPrintTexts mainWindow();
GridPrintTexts courseSettings();
GridPrintTexts positionSettings();
GridPrintTexts teacher();
GridPrintTexts bandSettings();  // the analysis window's band settings grid
// A table of a window, called `word` in the question ("您即将打印的是一个"
// word "。想要给打印的表添上一个标题吗？…") and in the default title.
GridPrintTexts table(const QString &warning, const QString &word, const QString &inputTitle);
}  // namespace gridprint

// What a grid is printed with.
struct GridPrintSettings {
    QString header;          // the title, at the top left of every page
    bool headerItalic = true;
    // Footer in the grid's header/footer syntax: left part, tab, centred
    // part (, tab, right part); "\p" stands for the page number, "\P" for
    // the number of pages.
    QString footer;
    QString previewCaption;  // caption of the preview window
};

// The settings of a print with this title.
GridPrintSettings gridPrintSettings(const QString &title, bool productMark);

// Lays the grid out on pages: all of its rows, the visible columns in their
// current widths, the column headers on every page; columns that do not fit
// the page width go on to further pages.
void layoutGrid(PageWriter &writer, DataGrid *grid, const GridPrintSettings &settings);

// The whole command: warning, title question, input box (取消 there stops the
// print, an empty 确定 prints without a title), preview (with the grid's
// caption taken away meanwhile and given back afterwards), and a warning with
// the failure's sentence when a step failed.
void printGrid(DataGrid *grid, const GridPrintTexts &texts);

}  // namespace qv
