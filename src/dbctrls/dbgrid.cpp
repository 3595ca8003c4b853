#include "dbgrid.h"

#include "glyphs.h"
#include "vcl/dialogs.h"
#include "vcl/guard.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace dbctrls {

namespace {

constexpr int kIndicatorWidth = 12;
constexpr int IndicatorRole = TDBGridModel::IndicatorRole;
using enum TDBGridModel::TIndicator;

// A memo cell shows a placeholder instead of its text; lower case stands for an empty memo, upper
// case for one with content.
QString displayText(const db::TField* field, const QVariant& v)
{
    const bool empty = !v.isValid() || v.isNull();
    switch (field->DataType()) {
    case db::ftMemo: return empty || v.toString().isEmpty() ? QStringLiteral("(memo)") : QStringLiteral("(Memo)");
    case db::ftBoolean: return empty ? QString() : v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return empty ? QString() : v.toString();
    }
}

bool isNumeric(const db::TField* field)
{
    switch (field->DataType()) {
    case db::ftSmallint:
    case db::ftInteger:
    case db::ftAutoInc:
    case db::ftFloat: return true;
    default: return false;
    }
}

// The row indicator: the header's bevel with the state glyph of the current row.
class IndicatorHeader : public QHeaderView {
public:
    explicit IndicatorHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

    QSize sizeHint() const override { return QSize(kIndicatorWidth, QHeaderView::sizeHint().height()); }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // The base class may leave the painter's pen, font or clipping changed, so its state is
        // put back before the glyph is drawn.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        if (!model())
            return;
        const int kind = model()->headerData(logicalIndex, Qt::Vertical, IndicatorRole).toInt();
        if (kind == indNone)
            return;
        const Glyph g = kind == indInserting ? Glyph::Inserting : kind == indEditing ? Glyph::Editing : Glyph::Current;
        // The glyph is a square 2 pixels smaller than the shorter side, but at least 6. A section
        // of 12 by 19 gives size 10, drawn 1 pixel from the left and 4 from the top.
        const int size = std::max(6, std::min(rect.width(), rect.height()) - 2);
        const QPixmap pm = GlyphPixmap(g, size, palette().color(QPalette::ButtonText));
        painter->drawPixmap(rect.x() + (rect.width() - size) / 2, rect.y() + (rect.height() - size) / 2, pm);
    }
};

} // namespace

// ---- the model ----

class TDBGridModel::Link : public db::TDataLink {
public:
    explicit Link(TDBGridModel& model) : m_model(model) {}
    void ActiveChanged() override { m_model.activeChanged(); }
    void DataSetChanged() override { m_model.refresh(true); }
    void DataSetScrolled(int) override { m_model.refresh(false); }
    void RecordChanged(db::TField* field) override { m_model.recordChanged(field); }
    void EditingChanged() override { m_model.editingChanged(); }
    void LayoutChanged() override { m_model.layoutChanged(); }
    void CheckBrowseMode() override
    {
        if (m_model.OnCheckBrowseMode)
            m_model.OnCheckBrowseMode();
    }

private:
    TDBGridModel& m_model;
};

TDBGridModel::TDBGridModel(QObject* parent) : QAbstractTableModel(parent), m_link(std::make_unique<Link>(*this)) {}

TDBGridModel::~TDBGridModel()
{
    // Members are destroyed in reverse order of declaration, which would leave the link until
    // after m_columns. Dropping it first means a notice sent while it detaches still finds the
    // model whole.
    m_link.reset();
}

void TDBGridModel::SetDataSource(db::TDataSource* source)
{
    m_link->SetDataSource(source);
    activeChanged();
}

db::TDataSource* TDBGridModel::DataSource() const { return m_link->DataSource(); }

db::TDataSet* TDBGridModel::DataSet() const { return m_link->DataSet(); }

bool TDBGridModel::Active() const { return m_link->Active() && m_link->DataSet(); }

db::TField* TDBGridModel::ColumnField(int column) const
{
    return column >= 0 && column < int(m_columns.size()) ? m_columns[column] : nullptr;
}

std::vector<db::TField*> TDBGridModel::visibleFields() const
{
    std::vector<db::TField*> out;
    if (!Active())
        return out;
    db::TDataSet* ds = DataSet();
    const int n = ds->FieldCount();
    for (int i = 0; i < n; ++i)
        if (db::TField* f = ds->Fields(i); f->Visible())
            out.push_back(f);
    return out;
}

TDBGridModel::Shape TDBGridModel::readShape() const
{
    Shape s;
    if (!Active())
        return s;
    db::TDataSet* ds = DataSet();
    s.active = true;
    s.dataSet = ds;
    s.changes = ds->ChangeCount();
    if (ds->State() == db::dsInsert)
        s.insertRow = std::max(ds->RecNo() - 1, 0);
    return s;
}

int TDBGridModel::shownRows() const
{
    return m_size + (insertRowInWindow() >= 0 ? 1 : 0);
}

int TDBGridModel::insertRowInWindow() const
{
    if (m_shape.insertRow < 0)
        return -1;
    const int row = m_shape.insertRow - m_offset;
    return row >= 0 && row <= m_size ? row : -1;
}

int TDBGridModel::currentPosition() const
{
    if (!Active())
        return 0;
    if (m_shape.insertRow >= 0)
        return m_shape.insertRow + 1;
    return DataSet()->IsEmpty() ? 0 : DataSet()->RecNo();
}

int TDBGridModel::readCurrentRow() const
{
    if (!Active())
        return -1;
    db::TDataSet* ds = DataSet();
    if (ds->State() == db::dsInsert)
        return insertRowInWindow();
    if (ds->IsEmpty())
        return -1;
    // A row outside the window (the view scrolled away from it) has no model row.
    const int row = ds->RecNo() - 1 - m_offset;
    return row >= 0 && row < m_size ? row : -1;
}

int TDBGridModel::RecNoOfRow(int row) const
{
    const int insertRow = insertRowInWindow();
    if (insertRow >= 0) {
        if (row == insertRow)
            return 0;
        return m_offset + (row > insertRow ? row : row + 1);
    }
    return m_offset + row + 1;
}

bool TDBGridModel::IsLastRow(int row) const
{
    // -1 on an empty grid: there the next row is the first.
    return row == shownRows() - 1 && !m_more && m_offset + m_size == m_found;
}

bool TDBGridModel::rowExists(int recNo) const
{
    // A missing row and a row of blanks both read as invalid values; the first value present
    // settles it, and a row of nothing but blanks is left to the exact count.
    db::TDataSet* ds = DataSet();
    const int n = ds->FieldCount();
    for (int f = 0; f < n; ++f)
        if (ds->ValueAt(recNo, f).isValid())
            return true;
    return false;
}

void TDBGridModel::learnRows(int upTo, bool notify)
{
    if (!Active() || !m_more || upTo <= m_found)
        return;
    db::TDataSet* ds = DataSet();
    int found;
    bool more;
    if (ds->Eof() && ds->State() != db::dsInsert && ds->RecNo() > 0) {
        // The cursor stands on the last row.
        found = ds->RecNo();
        more = false;
    } else if (rowExists(upTo)) {
        found = upTo;
        more = true;
    } else {
        // Past the end: the rows up to here are fetched, so counting them is cheap.
        found = ds->RecordCount();
        more = false;
    }
    m_found = std::max(m_found, found);
    m_more = more;
    growWindow(notify);
}

void TDBGridModel::growWindow(bool notify)
{
    const int size = std::min(kWindow, m_found - m_offset);
    if (size <= m_size)
        return;
    if (notify) {
        // Listeners of the insertion that ask for more rows find none until it is done.
        m_busy = true;
        beginInsertRows(QModelIndex(), shownRows(), shownRows() + size - m_size - 1);
    }
    m_size = size;
    if (notify) {
        endInsertRows();
        m_busy = false;
    }
}

int TDBGridModel::windowStart(int preferred, int first, int last) const
{
    last = std::max(1, std::min(last, m_found));
    first = std::max(1, std::min(first, last));
    int start = preferred;
    // Moved only when it must, and then with the rows asked for in its middle, so that going on
    // the same way moves it again only after half a window.
    if (first <= start || last > start + kWindow)
        start = (first + last) / 2 - kWindow / 2;
    if (!m_more)
        start = std::min(start, m_found - kWindow); // at the known end the window is full
    return std::max(0, std::min(start, first - 1));
}

void TDBGridModel::placeWindow(int offset)
{
    m_offset = offset;
    m_size = std::max(0, std::min(kWindow, m_found - offset));
}

void TDBGridModel::rebuild()
{
    const int previous = m_offset;
    const Shape before = m_shape;
    m_columns = visibleFields();
    m_shape = readShape();
    // The same rows (only the cursor left the window, or a row is being inserted) keep what is
    // known of them; other rows are found afresh.
    if (!(m_shape.active && before.active && m_shape.dataSet == before.dataSet && m_shape.changes == before.changes)) {
        m_found = 0;
        m_more = false;
    }
    placeWindow(0);
    if (Active() && DataSet()->RecNo() > 0) {
        // The rows are found as the view needs them: a screen's worth beyond the current row.
        if (m_found == 0)
            m_more = true;
        const int at = currentPosition();
        learnRows(at + kReadAhead, false);
        placeWindow(windowStart(previous, at, at));
    } else {
        m_found = 0;
        m_more = false;
    }
    m_currentRow = readCurrentRow();
}

bool TDBGridModel::ShowRows(int first, int last)
{
    if (!Active() || m_columns.empty() || m_found == 0)
        return false;
    first = std::max(first, 1);
    last = std::max(last, first);
    // Rows are found a stretch at a time, not one more with every move.
    if (last > m_found)
        learnRows(last + kReadAhead, true);
    const int start = windowStart(m_offset, first, last);
    if (start == m_offset)
        return false;
    if (OnWindowMoving)
        OnWindowMoving();
    beginResetModel();
    placeWindow(start);
    m_currentRow = readCurrentRow();
    endReset();
    if (OnWindowMoved)
        OnWindowMoved();
    return true;
}

void TDBGridModel::setCurrentRow(int row)
{
    const int old = m_currentRow;
    m_currentRow = row;
    if (old != row) {
        indicatorChanged(old);
        indicatorChanged(row);
    }
    if (OnCurrentRowChanged)
        OnCurrentRowChanged(row);
}

void TDBGridModel::reset()
{
    beginResetModel();
    rebuild();
    endReset();
    if (OnLayoutChanged)
        OnLayoutChanged();
    if (OnCurrentRowChanged)
        OnCurrentRowChanged(m_currentRow);
}

void TDBGridModel::endReset()
{
    // Views that answer the reset (restoring their place) find no rows to fetch until it is over.
    m_busy = true;
    endResetModel();
    m_busy = false;
}

void TDBGridModel::activeChanged()
{
    reset();
}

void TDBGridModel::refresh(bool values)
{
    if (!(readShape() == m_shape)) {
        // Other rows, or a row more or less: start afresh (the view asks again only for what it shows).
        reset();
        return;
    }
    if (Active() && DataSet()->RecNo() > 0) {
        const int recNo = DataSet()->RecNo();
        // The grid follows the current row: one outside the window brings the window to it.
        if (recNo <= m_offset || recNo > m_offset + m_size) {
            reset();
            return;
        }
        // The cursor may have gone beyond the rows found so far.
        if (m_more && recNo >= m_found)
            learnRows(recNo + kReadAhead, true);
    }
    // Same rows: values may have changed back (a cancel), so the view repaints what it shows.
    if (values && shownRows() > 0 && !m_columns.empty())
        emit dataChanged(index(0, 0), index(shownRows() - 1, int(m_columns.size()) - 1));
    setCurrentRow(readCurrentRow());
}

void TDBGridModel::recordChanged(db::TField* field)
{
    if (m_currentRow < 0 || m_columns.empty())
        return;
    int first = 0, last = int(m_columns.size()) - 1;
    if (field) {
        // A field without a visible column has no cell to repaint.
        auto it = std::find(m_columns.begin(), m_columns.end(), field);
        if (it == m_columns.end())
            return;
        first = last = int(it - m_columns.begin());
    }
    emit dataChanged(index(m_currentRow, first), index(m_currentRow, last));
}

void TDBGridModel::editingChanged()
{
    indicatorChanged(m_currentRow);
}

void TDBGridModel::indicatorChanged(int row)
{
    if (row < 0 || row >= shownRows())
        return;
    // A view told of a header change lays out all its rows again; the grid repaints the one
    // indicator instead.
    if (OnIndicatorChanged)
        OnIndicatorChanged(row);
    else
        emit headerDataChanged(Qt::Vertical, row, row);
}

void TDBGridModel::layoutChanged()
{
    // The field pointers are compared in order, so a field hidden, shown or moved to another place
    // counts as a change of columns and needs a full reset.
    if (visibleFields() != m_columns) {
        reset();
        return;
    }
    // Labels or widths only.
    if (!m_columns.empty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
    if (OnLayoutChanged)
        OnLayoutChanged();
}

int TDBGridModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent yields 0.
    return parent.isValid() || m_columns.empty() ? 0 : shownRows();
}

int TDBGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

bool TDBGridModel::canFetchMore(const QModelIndex& parent) const
{
    // Only a window still growing: a full one moves through ShowRows.
    return !parent.isValid() && m_more && m_size < kWindow && !m_columns.empty() && !m_busy;
}

void TDBGridModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        vcl::Guard([this] { learnRows(m_offset + m_size + kReadAhead, true); });
}

QVariant TDBGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= shownRows() || index.column() >= int(m_columns.size()) || !Active())
        return QVariant();
    db::TField* field = m_columns[index.column()];
    if (role == Qt::TextAlignmentRole)
        return isNumeric(field) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const int recNo = RecNoOfRow(index.row());
    // The row being inserted has no record number yet, so its values come from the fields
    // themselves. Other rows are read by number, which leaves the cursor where it is.
    const QVariant v = recNo == 0 ? field->Value() : DataSet()->ValueAt(recNo, field->Index());
    // Qt picks the cell editor by the value's type. Handing over text, even for null, gives a
    // plain line editor for numbers and booleans too.
    if (role == Qt::EditRole)
        return v.isNull() ? QVariant(QString()) : QVariant(v.toString());
    return displayText(field, v);
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < int(m_columns.size()))
            return m_columns[section]->DisplayLabel();
        return QVariant();
    }
    if (role == IndicatorRole) {
        if (section != m_currentRow || section < 0 || !Active())
            return int(indNone);
        switch (DataSet()->State()) {
        case db::dsInsert: return int(indInserting);
        case db::dsEdit: return int(indEditing);
        default: return int(indCurrent);
        }
    }
    return QVariant(); // the indicator column carries no row numbers
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    db::TField* field = ColumnField(index.column());
    // Memo cells are excluded because they display a placeholder, not the text that would be
    // edited.
    if (Editable && field && Active() && DataSet()->CanModify() && !field->ReadOnly() && field->DataType() != db::ftMemo)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TDBGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    db::TField* field = ColumnField(index.column());
    bool written = false;
    // The delegate calls this from the event loop: a refused value shows its error and the
    // cell keeps the field's value.
    vcl::Guard([&] {
        db::TDataSet* ds = DataSet();
        const int recNo = RecNoOfRow(index.row());
        if (recNo > 0 && recNo != ds->RecNo())
            ds->SetRecNo(recNo);
        // An unchanged text starts no edit: settling the row (deleting, cancelling) does not
        // turn it into an edit.
        if (field->AsString() != value.toString()) {
            if (!m_link->Edit())
                return;
            field->SetAsString(value.toString());
        }
        written = true;
    });
    return written;
}

// ---- the view ----

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), m_model(new TDBGridModel(this))
{
    setVerticalHeader(new IndicatorHeader(this));
    setModel(m_model);
    // The view's own scroll bar counts model rows; the row scroll bar maps it onto the dataset.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setHighlightSections(false);

    m_model->OnCurrentRowChanged = [this](int row) { followDataSet(row); };
    m_model->OnLayoutChanged = [this] { applyColumnWidths(); };
    // A row settled from outside the grid (a button, closing the window) takes the cell's text.
    m_model->OnCheckBrowseMode = [this] { commitOpenEditor(); };
    m_model->OnIndicatorChanged = [this](int row) {
        QHeaderView* header = verticalHeader();
        header->viewport()->update(0, header->sectionViewportPosition(row), header->viewport()->width(),
                                   header->sectionSize(row));
    };
    // A window that moves takes the open cell's text into its row first: the reset closes the cell.
    m_model->OnWindowMoving = [this] { commitOpenEditor(); };
    // A window moved over the same rows: the current row keeps its mark, the view where it is.
    m_model->OnWindowMoved = [this] { followDataSet(m_model->CurrentRow(), false); };
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_offsetBeforeReset = m_model->Offset();
        m_topBeforeReset = verticalScrollBar()->value();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // The view keeps its row index over a reset; a window that moved keeps the dataset's row.
        if (m_model->Offset() == m_offsetBeforeReset)
            return;
        updateGeometries();
        verticalScrollBar()->setValue(m_offsetBeforeReset + m_topBeforeReset - m_model->Offset());
    });

    m_rowBar = new QScrollBar(Qt::Vertical, this);
    m_rowBar->setFocusPolicy(Qt::NoFocus);
    m_rowBar->hide();
    connect(m_rowBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_scrolling)
            vcl::Guard([&] { scrollToRecNo(value + 1); });
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncRowBar(); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { syncRowBar(); });
    // The row scroll bar lies over the view's own, wherever the frame puts that.
    verticalScrollBar()->installEventFilter(this);
    if (QWidget* container = verticalScrollBar()->parentWidget(); container && container != this)
        container->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // A width the user gave stays until the program changes the field's display width.
        if (m_following)
            return;
        db::TField* f = m_model->ColumnField(logical);
        for (ColumnWidth& w : m_widths)
            if (w.Field == f)
                w.Pixels = size;
    });
    applyOptions();
}

TDBGrid::~TDBGrid()
{
    verticalScrollBar()->removeEventFilter(this);
    if (QWidget* container = verticalScrollBar()->parentWidget())
        container->removeEventFilter(this);
    m_model->OnWindowMoving = nullptr;
    m_model->OnWindowMoved = nullptr;
    m_model->OnCurrentRowChanged = nullptr;
    m_model->OnLayoutChanged = nullptr;
    m_model->OnCheckBrowseMode = nullptr;
    m_model->OnIndicatorChanged = nullptr;
}

void TDBGrid::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        // A focused editor hands the focus back to the grid before the row's reload takes it
        // away, so that typing goes on in the grid (into a row just inserted, say).
        const bool hadFocus = editor->hasFocus();
        commitData(editor);
        if (hadFocus)
            setFocus();
    }
}

void TDBGrid::SetDataSource(db::TDataSource* source)
{
    // Entries are keyed by the old source's field pointers. They are cleared before the new source
    // is set, because that resets the model and fills the list again through applyColumnWidths.
    m_widths.clear();
    m_model->SetDataSource(source);
}

void TDBGrid::SetOptions(TDBGridOptions options)
{
    m_options = options;
    applyOptions();
}

void TDBGrid::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    applyOptions();
}

void TDBGrid::applyOptions()
{
    horizontalHeader()->setVisible(m_options.testFlag(dgTitles));
    verticalHeader()->setVisible(m_options.testFlag(dgIndicator));
    horizontalHeader()->setSectionResizeMode(m_options.testFlag(dgColumnResize) ? QHeaderView::Interactive
                                                                                 : QHeaderView::Fixed);
    // The table view has one switch for grid lines in both directions, so either option turns it
    // on.
    setShowGrid(m_options.testFlag(dgColLines) || m_options.testFlag(dgRowLines));
    setSelectionBehavior(m_options.testFlag(dgRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    const bool editing = m_options.testFlag(dgEditing) && !m_readOnly;
    // The model's flag decides whether a cell may be written at all; the triggers decide whether
    // the user can open an editor. Row selection turns off only the triggers, so inserting and
    // deleting rows by key still work.
    m_model->Editable = editing;
    setEditTriggers(editing && !m_options.testFlag(dgRowSelect)
                        ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                        : QAbstractItemView::NoEditTriggers);
}

// Digits set the measure. If a zero is 7 pixels wide, a display width of 10 gives 74; a title 90
// pixels wide raises that to 98 while titles are shown.
int TDBGrid::ColumnWidthFor(int displayWidth, const QString& title) const
{
    int w = displayWidth * fontMetrics().horizontalAdvance(QLatin1Char('0')) + 4;
    if (m_options.testFlag(dgTitles))
        w = std::max(w, horizontalHeader()->fontMetrics().horizontalAdvance(title) + 8);
    return w;
}

void TDBGrid::applyColumnWidths()
{
    const bool saved = m_following;
    m_following = true; // our own resizing is not the user's
    for (int c = 0; c < m_model->columnCount(); ++c) {
        db::TField* f = m_model->ColumnField(c);
        const int dw = f->DisplayWidth();
        auto it = std::find_if(m_widths.begin(), m_widths.end(), [f](const ColumnWidth& w) { return w.Field == f; });
        if (it == m_widths.end()) {
            m_widths.push_back({f, -1, 0});
            it = m_widths.end() - 1;
        }
        if (it->DisplayWidth != dw) {
            it->DisplayWidth = dw;
            it->Pixels = ColumnWidthFor(dw, f->DisplayLabel());
        }
        if (columnWidth(c) != it->Pixels)
            setColumnWidth(c, it->Pixels);
    }
    m_following = saved;
}

void TDBGrid::followDataSet(int row, bool scroll)
{
    const bool saved = m_following;
    m_following = true;
    if (row < 0 || m_model->columnCount() == 0) {
        selectionModel()->clear();
    } else {
        const int column = std::max(currentIndex().column(), 0);
        const QModelIndex idx = m_model->index(row, std::min(column, m_model->columnCount() - 1));
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (scroll)
            scrollTo(idx);
    }
    m_following = saved;
}

int TDBGrid::pageRows() const
{
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

int TDBGrid::TopRecNo() const
{
    if (m_model->rowCount() == 0)
        return 0;
    const int row = std::max(verticalScrollBar()->value(), 0);
    const int recNo = m_model->RecNoOfRow(row);
    // The row being inserted has no number of its own: the one it stands before.
    return recNo > 0 ? recNo : m_model->Offset() + row + 1;
}

void TDBGrid::scrollToRecNo(int top)
{
    const int page = pageRows();
    m_model->ShowRows(top, top + page);
    m_scrolling = true;
    verticalScrollBar()->setValue(top - 1 - m_model->Offset());
    m_scrolling = false;
    // The view stops at the last rows found: the bar shows where it came to.
    syncRowBar();
}

void TDBGrid::syncRowBar()
{
    if (!m_rowBar) // the view lays itself out while it is being made
        return;
    if (!m_model->Windowed()) {
        m_rowBar->hide();
        return;
    }
    const QSignalBlocker blocker(m_rowBar);
    const int page = pageRows();
    // As far as the rows are known: one more while the end is not reached, so that the bar at
    // its end finds the next ones.
    const int rows = m_model->RowsFound() + (m_model->MayHaveMore() ? 1 : 0);
    m_rowBar->setRange(0, std::max(0, rows - page));
    m_rowBar->setPageStep(page);
    m_rowBar->setSingleStep(1);
    m_rowBar->setValue(m_model->Offset() + verticalScrollBar()->value());
    placeRowBar();
}

void TDBGrid::placeRowBar()
{
    if (!m_rowBar)
        return;
    QScrollBar* own = verticalScrollBar();
    const bool show = m_model->Windowed() && own->isVisibleTo(this);
    if (show) {
        m_rowBar->setGeometry(QRect(own->mapTo(this, QPoint(0, 0)), own->size()));
        m_rowBar->raise();
    }
    m_rowBar->setVisible(show);
}

void TDBGrid::updateGeometries()
{
    QTableView::updateGeometries();
    syncRowBar();
}

bool TDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == verticalScrollBar() || watched == verticalScrollBar()->parentWidget()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize: placeRowBar(); break;
        default: break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void TDBGrid::wheelEvent(QWheelEvent* event)
{
    // The view's own bar reaches only the window's ends; a sideways turn stays with the view.
    const QPoint delta = event->angleDelta();
    if (m_rowBar && m_rowBar->isVisible() && std::abs(delta.y()) >= std::abs(delta.x()) &&
        !(event->modifiers() & Qt::AltModifier)) {
        QCoreApplication::sendEvent(m_rowBar, event);
        return;
    }
    QTableView::wheelEvent(event);
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_following || !current.isValid() || current.row() == m_model->CurrentRow())
        return;
    db::TDataSet* ds = m_model->DataSet();
    if (!ds)
        return;
    const int recNo = m_model->RecNoOfRow(current.row());
    const bool moved = vcl::Guard([&] {
        // A move by the distance: the rows stay as they are, so the view repaints only the
        // rows that change their look, not the whole list.
        if (recNo > 0 && ds->State() == db::dsBrowse && ds->RecNo() > 0)
            ds->MoveBy(recNo - ds->RecNo());
        else if (recNo > 0)
            ds->SetRecNo(recNo);
    });
    // A move the dataset refused (a pending row that cannot be stored) leaves the grid on the
    // dataset's row.
    if (!moved || m_model->CurrentRow() != current.row())
        followDataSet(m_model->CurrentRow());
}

void TDBGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // Entering is the focus moving here from another control; the window becoming active again,
    // or a menu closing, gives back the focus the grid already had.
    const Qt::FocusReason reason = event->reason();
    if (OnEnter && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        vcl::Guard([this] { OnEnter(); });
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    db::TDataSet* ds = m_model->DataSet();
    if (ds && m_model->Active() && state() != QAbstractItemView::EditingState) {
        // The ends of the dataset, not of the rows found so far.
        if (event->modifiers() == Qt::ControlModifier && (event->key() == Qt::Key_End || event->key() == Qt::Key_Home)) {
            vcl::Guard([&] { event->key() == Qt::Key_End ? ds->Last() : ds->First(); });
            return;
        }
        // The rows a move by a line or a page reaches, found and held before the view moves.
        const int key = event->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown || key == Qt::Key_PageUp) &&
            !(event->modifiers() & Qt::ControlModifier) && ds->RecNo() > 0) {
            const int page = pageRows();
            const int at = ds->RecNo();
            vcl::Guard([&] { m_model->ShowRows(at - page - 1, at + page + 1); });
        }
    }
    const bool editing = m_options.testFlag(dgEditing) && !m_readOnly && ds && m_model->Active() && ds->CanModify();
    if (editing && state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
            vcl::Guard([ds] { ds->Insert(); });
            return;
        }
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
            vcl::Guard([&] {
                if (!m_options.testFlag(dgConfirmDelete) ||
                    vcl::MessageDlg(QStringLiteral("Delete record?"), vcl::mtConfirmation, vcl::mbOKCancel) != vcl::mrCancel)
                    ds->Delete();
            });
            return;
        }
        // Moving down from the last row starts a new row; from a new row still empty it goes nowhere.
        if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier) {
            if (ds->State() == db::dsInsert && !ds->Modified())
                return;
            if (m_model->IsLastRow(currentIndex().row())) {
                vcl::Guard([ds] { ds->Append(); });
                return;
            }
        }
        if (event->key() == Qt::Key_Escape && (ds->State() == db::dsEdit || ds->State() == db::dsInsert)) {
            vcl::Guard([ds] { ds->Cancel(); });
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

} // namespace dbctrls
