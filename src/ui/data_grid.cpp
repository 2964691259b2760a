/*
 * Backs the grid with a table model that runs one SQL query on its own connection, opened on first
 * use, and keeps the rows in pages of PageSize. Each page is read by a limit/offset statement that
 * is finished before the call returns. refresh() reads the column names, the total count and the
 * first page. reached_ is how many rows the view is told of; their pages are read only when
 * data(), rawValue() or rowidAt() reach them through pageOf(), or when fetchMore() or
 * ensureFetched() read them. The statement's first column is the rowid, kept apart in ids so edits
 * and deletes address rows by it. DataGrid puts a caption over a QTableView on this model and
 * turns mouse presses and the Delete key into signals and row deletes.
 */
#include "ui/data_grid.h"

#include "state/database.h"
#include "state/numbers.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace qv {

namespace {
// Alias under which selectWithRowidSql puts the rowid first; refresh() and readRows() drop column
// 0 by position, not by this name.
const QString RowidColumn = QStringLiteral("qv_rowid");

// Prefix match on the lower-cased declared type: "INTEGER" and "Double precision" count as
// numbers, "numeric" or an empty type do not. setData() stores input for such columns as numbers.
bool isNumberType(const QString &declared)
{
    const QString t = declared.toLower();
    return t.startsWith(QLatin1String("single")) || t.startsWith(QLatin1String("double")) ||
           t.startsWith(QLatin1String("real")) || t.startsWith(QLatin1String("int")) ||
           t.startsWith(QLatin1String("long")) || t.startsWith(QLatin1String("float"));
}
}  // namespace

SqlTableModel::SqlTableModel(QObject *parent) : QAbstractTableModel(parent) {}

SqlTableModel::~SqlTableModel() = default;

void SqlTableModel::setDatabase(const QString &path, const QString &password)
{
    // A changed path or password drops the open connection, and connection() reopens it on the
    // next read; setting the same values keeps it.
    if (path != path_ || password != password_)
        db_.reset();
    path_ = path;
    password_ = password;
}

void SqlTableModel::setTable(const TableQuery &query)
{
    query_ = query;
    params_ = query.params();
    hasRowid_ = true;
    // An empty query leaves sql_ empty, which refresh() reports as 没有数据源 instead of running
    // anything.
    sql_ = query.empty() ? QString() : query.selectWithRowidSql(RowidColumn);
}

void SqlTableModel::release() { db_.reset(); }

Database *SqlTableModel::connection() const
{
    // Kept until release() or a changed database; const readers share it through the mutable db_.
    if (!db_)
        db_ = Database::open(path_, password_);
    return db_.get();
}

QString SqlTableModel::pageSql() const
{
    // The query's own placeholders come first, then limit and offset, the order readRows() binds
    // them in: page 2 binds 512 and 1024 after params_.
    return QStringLiteral("select * from (%1) limit ? offset ?").arg(sql_);
}

QString SqlTableModel::countSql(QVariantList *params) const
{
    // A table query is counted without its order: SQLite then counts the
    // table (or the filtered rows) without reading every row's columns.
    if (!query_.empty() && query_.limit < 0 && query_.offset == 0) {
        // Dropping the order keeps the count only when the query has no limit or offset of its
        // own; otherwise the full statement is counted with params_.
        TableQuery unordered = query_;
        unordered.order.clear();
        *params = unordered.params();
        return QStringLiteral("select count(*) from (%1)").arg(unordered.rowidSql());
    }
    *params = params_;
    return QStringLiteral("select count(*) from (%1)").arg(sql_);
}

bool SqlTableModel::refresh()
{
    // Every field the view reads is reset between beginResetModel and endResetModel, so a failure
    // below still leaves an empty, consistent model.
    beginResetModel();
    pages_.clear();
    reached_ = 0;
    nextPage_ = -1;
    run_ = 1;
    columns_.clear();
    types_.clear();
    total_ = 0;
    lastError_ = 0;
    lastErrorText_.clear();
    bool ok = true;
    try {
        // Thrown as TableMissing, so the export, which rethrows a grid's error, treats a model
        // with no source like a missing table.
        if (sql_.isEmpty() || path_.isEmpty())
            throw DbError(dberr::TableMissing, QStringLiteral("没有数据源。"));
        Database *db = connection();
        {
            // Prepared in its own block so the statement goes out of scope before the count and
            // the first page run; only its column names and declared types are used.
            Statement s = db->prepare(sql_);
            s.bindAll(params_);
            for (int i = 0; i < s.columnCount(); ++i) {
                const QString name = s.columnName(i);
                // Column 0 is the rowid added by setTable; types_ stays aligned with columns_
                // because both skip it.
                if (hasRowid_ && i == 0)
                    continue;
                columns_ << name;
                types_ << s.declaredType(i);
            }
        }
        QVariantList countParams;
        const QString count = countSql(&countParams);
        // The count fixes total_, which bounds canFetchMore(), grow() and reach(); rows added
        // later are not counted until the next refresh.
        total_ = int(db->scalar(count, countParams)->toLongLong());
        Page first;
        // A failed first page rethrows the error readRows() stored, so it ends in the same catch
        // as a failed prepare.
        if (!readRows(0, PageSize, first.rows, first.ids))
            throw DbError(lastError_, lastErrorText_);
        first.read = true;
        reached_ = int(first.rows.size());
        // pages_ stays empty for zero rows; otherwise pages_.size() is reached_ rounded up to
        // whole pages, which the other methods keep.
        if (reached_ > 0)
            pages_.push_back(std::move(first));
    } catch (const DbError &e) {
        ok = false;
        lastError_ = e.number();
        lastErrorText_ = e.description();
        pages_.clear();
        reached_ = 0;
        total_ = 0;
    }
    endResetModel();
    return ok;
}

// Appends to rows and ids; each row lacks the rowid column, whose value goes to ids at the same
// index. Being const, it records errors through a const_cast so pageOf() and data() can call it.
bool SqlTableModel::readRows(int offset, int count, QVector<QVector<QVariant>> &rows, QVector<qint64> &ids) const
{
    try {
        Database *db = connection();
        Statement s = db->prepare(pageSql());
        QVariantList p = params_;
        p << count << offset;
        s.bindAll(p);
        const int n = s.columnCount();
        const int first = hasRowid_ ? 1 : 0;
        while (s.next()) {
            QVector<QVariant> row(n - first);
            for (int i = first; i < n; ++i)
                row[i - first] = s.value(i);
            ids.push_back(hasRowid_ ? s.value(0).toLongLong() : 0);
            rows.push_back(std::move(row));
        }
    } catch (const DbError &e) {
        auto *self = const_cast<SqlTableModel *>(this);
        self->lastError_ = e.number();
        self->lastErrorText_ = e.description();
        return false;
    }
    return true;
}

void SqlTableModel::readPages(int first, int last) const
{
    // Clamped to the pages that exist, so nothing beyond reached_ is read.
    last = qMin(last, int(pages_.size()) - 1);
    if (first < 0 || first > last)
        return;
    QVector<QVector<QVariant>> rows;
    QVector<qint64> ids;
    // On failure rows stays empty, so each page below is filled with blank rows whose id is 0,
    // which setData() and removeRows() refuse.
    readRows(first * PageSize, (last - first + 1) * PageSize, rows, ids);
    for (int p = first; p <= last; ++p) {
        Page &page = pages_[p];
        const int from = (p - first) * PageSize;
        // The last page may be short: with reached_ 1100, page 2 holds 1100 − 1024 = 76 rows.
        const int size = qMin(PageSize, reached_ - p * PageSize);
        page.rows = rows.mid(from, size);
        page.ids = ids.mid(from, size);
        // Rows the table no longer has (it shrank behind the grid, or could
        // not be read) show empty.
        while (page.rows.size() < size) {
            page.rows.push_back(QVector<QVariant>(columns_.size()));
            page.ids.push_back(0);
        }
        page.read = true;
    }
}

const SqlTableModel::Page *SqlTableModel::pageOf(int row) const
{
    if (row < 0 || row >= reached_)
        return nullptr;
    const int p = row / PageSize;
    if (!pages_[p].read) {
        // The pages that follow one another are read in growing runs; a
        // page on its own (a jump) is read alone.
        run_ = p == nextPage_ ? qMin(run_ * 2, 64) : 1;
        int last = p;
        while (last + 1 < pages_.size() && last + 1 < p + run_ && !pages_[last + 1].read)
            ++last;
        readPages(p, last);
        nextPage_ = last + 1;
    }
    // The page returned always holds the row, blank if its read failed, because readPages() pads
    // it.
    return &pages_[p];
}

void SqlTableModel::grow(int row)
{
    // Rounds up to the end of the row's page, capped at total_: with total_ 700, row 1000 gives
    // min(700, 1024) = 700.
    const int want = qMin(total_, (row / PageSize + 1) * PageSize);
    if (want <= reached_)
        return;
    beginInsertRows({}, reached_, want - 1);
    // The last page so far may be a part page: it is read again whole.
    if (!pages_.isEmpty() && pages_.back().rows.size() < PageSize)
        pages_.back().read = false;
    reached_ = want;
    // Added pages start unread, so rows between the old end and `row` cost nothing until pageOf()
    // needs them.
    pages_.resize((reached_ + PageSize - 1) / PageSize);
    endInsertRows();
}

void SqlTableModel::ensureFetched(int row)
{
    row = qMin(row, total_ - 1);
    if (row < 0)
        return;
    grow(row);
    // Every page up to the row's, from the first unread one, in one read: a
    // far row, such as the last one, costs one query instead of one per page.
    const int last = qMin(row, reached_ - 1) / PageSize;
    int first = 0;
    // Pages read before the first unread one are skipped; read pages between it and `last` are
    // read again in the same statement.
    while (first <= last && pages_[first].read)
        ++first;
    readPages(first, last);
}

void SqlTableModel::reach(int row)
{
    row = qMin(row, total_ - 1);
    if (row < 0)
        return;
    grow(row);
    // Reads only the row's page, plus the run pageOf() chooses, unlike ensureFetched().
    pageOf(qMin(row, reached_ - 1));
}

int SqlTableModel::rowsRead() const
{
    int n = 0;
    for (const Page &p : pages_)
        if (p.read)
            n += int(p.rows.size());
    return n;
}

int SqlTableModel::rowOfRowid(qint64 rowid)
{
    if (query_.empty())
        return -1;
    try {
        Statement s = connection()->prepare(query_.rowidSql());
        s.bindAll(query_.params());
        // The place is the row's position in rowidSql()'s result, found by stepping through it; a
        // read error gives -1 like a missing rowid.
        for (int row = 0; s.next(); ++row)
            if (s.value(0).toLongLong() == rowid)
                return row;
    } catch (const DbError &) {
    }
    return -1;
}

QVariant SqlTableModel::rawValue(int row, int column) const
{
    const Page *page = pageOf(row);
    if (!page || column < 0 || column >= columns_.size())
        return {};
    // row % PageSize indexes inside the page: row 1030 is entry 6 of page 2.
    return page->rows[row % PageSize].value(column);
}

qint64 SqlTableModel::rowidAt(int row) const
{
    const Page *page = pageOf(row);
    return page ? page->ids[row % PageSize] : 0;
}

void SqlTableModel::setCellStyle(CellStyle style)
{
    style_ = std::move(style);
    if (reached_ > 0 && !columns_.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(reached_ - 1, int(columns_.size()) - 1));
}

int SqlTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : reached_; }

int SqlTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant SqlTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Page *page = pageOf(index.row());
    if (!page)
        return {};
    const QVariant v = page->rows[index.row() % PageSize].value(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Display and edit give the same text, so an editor opens on what the cell shows.
        return shownText(v);
    case Qt::TextAlignmentRole:
        // Only values returned as double or 64-bit integer align right; a number held as text
        // stays left.
        if (!v.isNull() && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        // Other roles, such as colour and font, go to the caller's style function with the cell's
        // raw value.
        if (style_)
            return style_(index.row(), index.column(), v, role);
        return {};
    }
}

QVariant SqlTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < columns_.size() ? columns_[section] : QVariant();
    // Row headers count from 1.
    return section + 1;
}

Qt::ItemFlags SqlTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // editable() also needs a non-empty query, so a model with no table never offers editors.
    if (editable())
        f |= Qt::ItemIsEditable;
    return f;
}

bool SqlTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !editable())
        return false;
    const int r = index.row();
    const int c = index.column();
    const qint64 rowid = rowidAt(r);
    // Rowid 0 marks a row beyond reach or a blank padded row: there is nothing to update.
    if (rowid == 0)
        return false;
    if (editCheck_ && !editCheck_(columns_.value(c), value.toString()))
        return false;
    QVariant stored;
    const QString text = value.toString().trimmed();
    // A blank or all-space entry leaves stored null, so the cell is written as NULL.
    if (!text.isEmpty()) {
        // Number columns accept only text isNumeric() takes; other columns keep the text as typed,
        // untrimmed.
        if (isNumberType(types_.value(c))) {
            if (!isNumeric(text))
                return false;
            stored = storeSingle(float(val(text)));
        } else {
            stored = value.toString();
        }
    }
    try {
        // columns_ skips the rowid, so c is the view's column index and names the column directly.
        connection()->exec(QStringLiteral("update %1 set %2=? where rowid=?").arg(quoteName(query_.table), quoteName(columns_[c])),
                           {stored, rowid});
    } catch (const DbError &) {
        return false;
    }
    // The cached cell is changed in place, so the view shows the stored value without reading
    // again.
    pages_[r / PageSize].rows[r % PageSize][c] = stored;
    Q_EMIT dataChanged(index, index);
    return true;
}

bool SqlTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || !editable() || row < 0 || row + count > reached_ || count <= 0)
        return false;
    QVector<qint64> ids;
    for (int i = row; i < row + count; ++i) {
        ids << rowidAt(i);
        // Every rowid is taken before anything is deleted, so a row that cannot be addressed
        // cancels the whole removal.
        if (ids.last() == 0)
            return false;
    }
    try {
        Database *db = connection();
        // All deletes go in one transaction committed after the last one; a thrown error skips
        // commit().
        Database::Transaction t(*db);
        Statement del = db->prepare(QStringLiteral("delete from %1 where rowid=?").arg(quoteName(query_.table)));
        for (qint64 id : ids)
            del.run({id});
        t.commit();
    } catch (const DbError &) {
        return false;
    }
    // The view is told only after the deletes succeeded, so a failure leaves it untouched.
    beginRemoveRows(parent, row, row + count - 1);
    // The pages from the first removed row on are read again as they now are.
    reached_ -= count;
    total_ -= count;
    // Removing rows 600–601 of 1024 reached leaves 1022 rows in two pages: page 1 is emptied to be
    // read again, page 0 is kept.
    pages_.resize((reached_ + PageSize - 1) / PageSize);
    for (int p = row / PageSize; p < pages_.size(); ++p)
        pages_[p] = Page();
    // The growing run starts again, as the reset pages are read anew.
    nextPage_ = -1;
    endRemoveRows();
    return true;
}

// fetchMore() lowers total_ when the query ends early, which stops further calls.
bool SqlTableModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && reached_ < total_; }

void SqlTableModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || reached_ >= total_)
        return;
    // The next page, read now; an empty one means the table shrank behind
    // the grid (or could not be read): the rows end here.
    const int before = reached_;
    QVector<QVector<QVariant>> rows;
    QVector<qint64> ids;
    readRows(before, PageSize, rows, ids);
    if (rows.isEmpty()) {
        total_ = before;
        return;
    }
    // The last page is only partly there (rows were deleted from it): it
    // grows to a whole page, read again when it is shown.
    if (before % PageSize != 0) {
        grow(before);
        return;
    }
    // Here before is a whole number of pages, so the rows read become a new page that is already
    // read.
    beginInsertRows({}, before, before + int(rows.size()) - 1);
    Page page;
    page.rows = std::move(rows);
    page.ids = std::move(ids);
    page.read = true;
    reached_ += int(page.rows.size());
    pages_.push_back(std::move(page));
    endInsertRows();
}

// ---------------------------------------------------------------- DataGrid

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    caption_ = new QLabel(this);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setWordWrap(true);
    view_ = new QTableView(this);
    model_ = new SqlTableModel(this);
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->verticalHeader()->setDefaultSectionSize(22);
    view_->setAlternatingRowColors(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(caption_);
    layout->addWidget(view_);
    // The viewport receives mouse presses and the view receives key presses, so the filter watches
    // both.
    view_->viewport()->installEventFilter(this);
    view_->installEventFilter(this);
    // currentRowChanged fires for moves made by the program too, so rowChanged is sent for both.
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur, const QModelIndex &) { Q_EMIT rowChanged(cur.isValid() ? cur.row() : -1); });
    // The grid starts locked: the model is not editable until setLocked(false).
    setLocked(true);
}

void DataGrid::setCaption(const QString &text) { caption_->setText(text); }

bool DataGrid::refresh()
{
    const bool ok = model_->refresh();
    view_->resizeColumnsToContents();
    return ok;
}

int DataGrid::currentRow() const
{
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    if (row < 0) {
        view_->setCurrentIndex({});
        return;
    }
    // reach() grows the model to hold the row, reading only its page; the row is then clamped to
    // what exists, e.g. row 5000 of 3000 becomes 2999.
    model_->reach(row);
    if (row >= model_->rowCount())
        row = model_->rowCount() - 1;
    if (row < 0)
        return;
    // The current column is kept, limited to the columns there are, so moving rows does not jump
    // to column 0.
    const int col = qMax(0, view_->currentIndex().column());
    view_->setCurrentIndex(model_->index(row, qMin(col, qMax(0, model_->columnCount() - 1))));
    view_->scrollTo(view_->currentIndex());
}

QString DataGrid::rowCountText() const
{
    const int row = currentRow();
    const QString total = QString::number(totalRows());
    return row < 0 ? QStringLiteral("共%1行").arg(total)
                   : QStringLiteral("共%1行，第%2行").arg(total, QString::number(row + 1));
}

// With no rows this passes -1, which clears the current cell.
void DataGrid::moveLast() { setCurrentRow(model_->totalRows() - 1); }

void DataGrid::setLocked(bool locked)
{
    locked_ = locked;
    // The model's flag and the view's triggers change together, so neither editors nor setData()
    // work while locked.
    model_->setEditable(!locked);
    view_->setEditTriggers(locked ? QAbstractItemView::NoEditTriggers
                                  : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                        QAbstractItemView::AnyKeyPressed);
}

void DataGrid::setStriped(bool on) { view_->setAlternatingRowColors(on); }

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QModelIndex at = view_->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        // Sent before the view handles the press; the filter then returns the base result, so the
        // view still moves the current cell.
        Q_EMIT clicked(at.isValid() ? at.row() : -1);
    }
    if (watched == view_ && event->type() == QEvent::KeyPress && !locked_) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete) {
            // Whole rows chosen by their selector box go; a single cell does not.
            const QModelIndexList rows = view_->selectionModel()->selectedRows();
            if (!rows.isEmpty()) {
                QList<int> nums;
                for (const QModelIndex &i : rows)
                    nums << i.row();
                // Rows go from the highest down, so removing one does not shift those still to go:
                // with 3 and 7 chosen, 7 goes before 3.
                std::sort(nums.begin(), nums.end(), std::greater<int>());
                for (int r : nums)
                    model_->removeRows(r, 1);
                // The key is consumed only when whole rows were chosen; otherwise the view handles
                // Delete as usual.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qv
