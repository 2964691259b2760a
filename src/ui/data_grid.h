// The data grid of the windows: a caption over a table view on a model that
// reads a query of the grade database lazily, page by page, and lets go of
// its statement after every page, so a grid never holds a table that a
// command wants to drop. A far row (the last one, or a student found by his
// place) is reached by reading its own page: the rows before it stay unread
// until they are shown or asked for.
#pragma once

#include "state/table_query.h"

#include <QAbstractTableModel>
#include <QLabel>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <memory>

namespace qv {

class Database;

class SqlTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SqlTableModel(QObject *parent = nullptr);
    ~SqlTableModel() override;

    // The database the model reads (its own connection).
    void setDatabase(const QString &path, const QString &password);
    // The columns of one table, filtered and ordered by the query (an empty
    // query: no rows). Such a model can write edits and delete rows.
    void setTable(const TableQuery &query);
    // Re-runs the query; false (and an empty model) when it fails.
    bool refresh();
    // The error of the last refresh, when it failed.
    int lastErrorNumber() const { return lastError_; }
    QString lastErrorText() const { return lastErrorText_; }
    // Closes the model's connection (reopened at the next refresh).
    void release();

    QString sql() const { return sql_; }
    QString table() const { return query_.table; }
    QStringList columnNames() const { return columns_; }
    int columnIndex(const QString &name) const { return columns_.indexOf(name); }
    // Number of rows of the whole query (not only those fetched so far).
    int totalRows() const { return total_; }
    // Fetches rows until `row` is there (or the end), every row before it
    // read (in one statement).
    void ensureFetched(int row);
    // Makes the model reach `row` (or the end) by reading the page of that
    // row alone; the rows before it are read when they are needed.
    void reach(int row);
    // Rows whose page has been read (the other rows reached are read when
    // they are needed).
    int rowsRead() const;
    // The place of a row (by rowid) in the query of setTable, -1 when the
    // query does not hold it. Reads rowids only.
    int rowOfRowid(qint64 rowid);
    // A value of a row the model has reached (its page is read when needed);
    // a null value for rows beyond.
    QVariant rawValue(int row, int column) const;
    QVariant rawValue(int row, const QString &column) const { return rawValue(row, columnIndex(column)); }
    // The rowid of a row the model has reached in the query of setTable (its
    // page is read when needed); 0 beyond the rows.
    qint64 rowidAt(int row) const;

    void setEditable(bool on) { editable_ = on; }
    bool editable() const { return editable_ && !query_.empty(); }

    // Optional check of a typed cell before it is written: false keeps the
    // cell as it was (the check tells the user why).
    using EditCheck = std::function<bool(const QString &column, const QString &text)>;
    void setEditCheck(EditCheck check) { editCheck_ = std::move(check); }

    // Optional per-cell foreground colour and bold font.
    using CellStyle = std::function<QVariant(int row, int column, const QVariant &value, int role)>;
    void setCellStyle(CellStyle style);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

    static constexpr int PageSize = 512;

private:
    // Rows held page by page; a page is read when one of its rows is needed.
    struct Page {
        QVector<QVector<QVariant>> rows;
        QVector<qint64> ids;
        bool read = false;
    };
    Database *connection() const;
    QString pageSql() const;
    QString countSql(QVariantList *params) const;
    // Reads `count` rows from `offset` on; false when the query failed.
    bool readRows(int offset, int count, QVector<QVector<QVariant>> &rows, QVector<qint64> &ids) const;
    // Reads the pages first .. last in one statement.
    void readPages(int first, int last) const;
    // The row, its page read if needed; nullptr beyond the rows reached.
    const Page *pageOf(int row) const;
    // Grows the rows reached to hold `row` (whole pages, at most the total).
    void grow(int row);

    QString path_, password_;
    mutable std::unique_ptr<Database> db_;
    QString sql_;
    TableQuery query_;
    QVariantList params_;
    QStringList columns_;
    QStringList types_;
    mutable QVector<Page> pages_;
    int reached_ = 0;  // rows the model has (read or not)
    int total_ = 0;
    // Pages read one after the other on demand are read in growing runs, so
    // reading a long table from the top costs a few statements.
    mutable int nextPage_ = -1;
    mutable int run_ = 1;
    bool editable_ = false;
    bool hasRowid_ = false;
    int lastError_ = 0;
    QString lastErrorText_;
    CellStyle style_;
    EditCheck editCheck_;
};

class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    QString caption() const { return caption_->text(); }
    void setCaption(const QString &text);
    SqlTableModel *model() const { return model_; }
    QTableView *view() const { return view_; }

    void setDatabase(const QString &path, const QString &password) { model_->setDatabase(path, password); }
    void setTable(const TableQuery &query) { model_->setTable(query); }
    bool refresh();
    void release() { model_->release(); }

    // 0-based current row, -1 when none.
    int currentRow() const;
    // Moves the current row (made by the program: no rowChanged from a click).
    void setCurrentRow(int row);
    void moveLast();
    int totalRows() const { return model_->totalRows(); }
    // The row counter under a grid: 共N行, and ，第M行 when a row is current.
    QString rowCountText() const;

    // Locked: no in-place edit and no row delete.
    void setLocked(bool locked);
    bool locked() const { return locked_; }
    // Alternating row colours.
    void setStriped(bool on);
    bool striped() const { return view_->alternatingRowColors(); }

Q_SIGNALS:
    // A mouse press in the grid, with the row under the pointer (-1 below
    // the last row). Sent before the current row moves there: a handler
    // takes the row from here, not from currentRow().
    void clicked(int row);
    // The current row changed (by the user or the program).
    void rowChanged(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *caption_;
    QTableView *view_;
    SqlTableModel *model_;
    bool locked_ = true;
};

}  // namespace qv
