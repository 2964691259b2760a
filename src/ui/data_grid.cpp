#include "ui/data_grid.h"

#include "state/database.h"
#include "state/numbers.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace qv {

namespace {
const QString RowidColumn = QStringLiteral("qv_rowid");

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
    if (path != path_ || password != password_)
        db_.reset();
    path_ = path;
    password_ = password;
}

void SqlTableModel::setQuery(const QString &sql, const QVariantList &params)
{
    sql_ = sql;
    params_ = params;
    query_ = TableQuery();
    hasRowid_ = false;
}

void SqlTableModel::setTable(const TableQuery &query)
{
    query_ = query;
    params_ = query.params();
    hasRowid_ = true;
    sql_ = query.selectWithRowidSql(RowidColumn);
}

void SqlTableModel::release() { db_.reset(); }

Database *SqlTableModel::connection()
{
    if (!db_)
        db_ = Database::open(path_, password_);
    return db_.get();
}

QString SqlTableModel::pageSql() const
{
    return QStringLiteral("select * from (%1) limit ? offset ?").arg(sql_);
}

bool SqlTableModel::refresh()
{
    beginResetModel();
    rows_.clear();
    rowids_.clear();
    columns_.clear();
    types_.clear();
    total_ = 0;
    lastError_ = 0;
    lastErrorText_.clear();
    bool ok = true;
    try {
        if (sql_.isEmpty() || path_.isEmpty())
            throw DbError(dberr::TableMissing, QStringLiteral("没有数据源。"));
        Database *db = connection();
        {
            Statement s = db->prepare(sql_);
            s.bindAll(params_);
            for (int i = 0; i < s.columnCount(); ++i) {
                const QString name = s.columnName(i);
                if (hasRowid_ && i == 0)
                    continue;
                columns_ << name;
                types_ << s.declaredType(i);
            }
        }
        total_ = int(db->scalar(QStringLiteral("select count(*) from (%1)").arg(sql_), params_)->toLongLong());
        readPage(rows_, rowids_, PageSize);
    } catch (const DbError &e) {
        ok = false;
        lastError_ = e.number();
        lastErrorText_ = e.description();
        rows_.clear();
        rowids_.clear();
        total_ = 0;
    }
    endResetModel();
    return ok;
}

void SqlTableModel::readPage(QVector<QVector<QVariant>> &rows, QVector<qint64> &ids, int count)
{
    Database *db = connection();
    Statement s = db->prepare(pageSql());
    QVariantList p = params_;
    p << count << int(rows_.size());
    s.bindAll(p);
    const int n = s.columnCount();
    const int first = hasRowid_ ? 1 : 0;
    while (s.next()) {
        QVector<QVariant> row(n - first);
        for (int i = first; i < n; ++i)
            row[i - first] = s.value(i);
        if (hasRowid_)
            ids.push_back(s.value(0).toLongLong());
        rows.push_back(std::move(row));
    }
}

void SqlTableModel::ensureFetched(int row)
{
    if (row < rows_.size() || !canFetchMore())
        return;
    // All the missing rows in one read (whole pages): a far row, such as the
    // last one, costs one query instead of one per page.
    const int missing = qMin(row + 1, total_) - int(rows_.size());
    fetchRows((missing + PageSize - 1) / PageSize * PageSize);
}

QVariant SqlTableModel::rawValue(int row, int column) const
{
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_.size())
        return {};
    return rows_[row][column];
}

void SqlTableModel::setCellStyle(CellStyle style)
{
    style_ = std::move(style);
    if (!rows_.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(rows_.size()) - 1, int(columns_.size()) - 1));
}

int SqlTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int SqlTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant SqlTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QVariant &v = rows_[index.row()][index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (v.isNull())
            return QString();
        if (v.typeId() == QMetaType::Double)
            return numberText(v.toDouble());
        return v.toString();
    case Qt::TextAlignmentRole:
        if (!v.isNull() && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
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
    return section + 1;
}

Qt::ItemFlags SqlTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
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
    if (editCheck_ && !editCheck_(columns_.value(c), value.toString()))
        return false;
    QVariant stored;
    const QString text = value.toString().trimmed();
    if (!text.isEmpty()) {
        if (isNumberType(types_.value(c))) {
            if (!isNumeric(text))
                return false;
            stored = storeSingle(float(val(text)));
        } else {
            stored = value.toString();
        }
    }
    try {
        connection()->exec(QStringLiteral("update %1 set %2=? where rowid=?").arg(quoteName(query_.table), quoteName(columns_[c])),
                           {stored, rowids_[r]});
    } catch (const DbError &) {
        return false;
    }
    rows_[r][c] = stored;
    Q_EMIT dataChanged(index, index);
    return true;
}

bool SqlTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || !editable() || row < 0 || row + count > rows_.size() || count <= 0)
        return false;
    try {
        Database *db = connection();
        Database::Transaction t(*db);
        Statement del = db->prepare(QStringLiteral("delete from %1 where rowid=?").arg(quoteName(query_.table)));
        for (int i = row; i < row + count; ++i)
            del.run({rowids_[i]});
        t.commit();
    } catch (const DbError &) {
        return false;
    }
    beginRemoveRows(parent, row, row + count - 1);
    rows_.remove(row, count);
    rowids_.remove(row, count);
    total_ -= count;
    endRemoveRows();
    return true;
}

bool SqlTableModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && rows_.size() < total_;
}

void SqlTableModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    fetchRows(PageSize);
}

void SqlTableModel::fetchRows(int count)
{
    const int before = int(rows_.size());
    QVector<QVector<QVariant>> rows;
    QVector<qint64> ids;
    try {
        readPage(rows, ids, count);
    } catch (const DbError &) {
        rows.clear();
    }
    if (rows.isEmpty()) {
        total_ = before;  // the table shrank behind our back, or could not be read
        return;
    }
    beginInsertRows({}, before, before + int(rows.size()) - 1);
    rows_ += rows;
    rowids_ += ids;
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
    view_->viewport()->installEventFilter(this);
    view_->installEventFilter(this);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur, const QModelIndex &) { Q_EMIT rowChanged(cur.isValid() ? cur.row() : -1); });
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
    model_->ensureFetched(row);
    if (row >= model_->rowCount())
        row = model_->rowCount() - 1;
    if (row < 0)
        return;
    const int col = qMax(0, view_->currentIndex().column());
    view_->setCurrentIndex(model_->index(row, qMin(col, qMax(0, model_->columnCount() - 1))));
    view_->scrollTo(view_->currentIndex());
}

void DataGrid::moveLast() { setCurrentRow(model_->totalRows() - 1); }

void DataGrid::setLocked(bool locked)
{
    locked_ = locked;
    model_->setEditable(!locked);
    view_->setEditTriggers(locked ? QAbstractItemView::NoEditTriggers
                                  : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                        QAbstractItemView::AnyKeyPressed);
    view_->setSelectionBehavior(locked ? QAbstractItemView::SelectItems : QAbstractItemView::SelectItems);
}

void DataGrid::setStriped(bool on) { view_->setAlternatingRowColors(on); }

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonPress)
        Q_EMIT clicked();
    if (watched == view_ && event->type() == QEvent::KeyPress && !locked_) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete) {
            // Whole rows chosen by their selector box go; a single cell does not.
            const QModelIndexList rows = view_->selectionModel()->selectedRows();
            if (!rows.isEmpty()) {
                QList<int> nums;
                for (const QModelIndex &i : rows)
                    nums << i.row();
                std::sort(nums.begin(), nums.end(), std::greater<int>());
                for (int r : nums)
                    model_->removeRows(r, 1);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qv
