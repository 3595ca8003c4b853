#include "category_grid.h"

#include "db/field.h"
#include "vcl/guard.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace links {

namespace {

// Draws a KatID cell as its category's name on the grid's colour, 2 pixels in from the top
// left; the cell is chosen through the drop-down, never typed into.
class LookupDelegate : public QStyledItemDelegate {
public:
    explicit LookupDelegate(TCategoryGrid& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_grid.IsLookupColumn(index.column())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Stays empty when no callback is set or the lookup fails; the guard lets the cell be
        // painted blank instead of breaking off the drawing.
        QString name;
        vcl::Guard([&] {
            if (m_grid.CategoryName)
                name = m_grid.CategoryName(index.data(Qt::EditRole).toInt());
        });
        painter->fillRect(option.rect, m_grid.palette().base());
        painter->setPen(m_grid.palette().color(QPalette::Text));
        const QRect text = option.rect.adjusted(2, 2, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // With no editor the view cannot start editing in place here.
        if (m_grid.IsLookupColumn(index.column()))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

private:
    TCategoryGrid& m_grid;
};

} // namespace

TCategoryGrid::TCategoryGrid(QWidget* parent) : dbctrls::TDBGrid(parent)
{
    setItemDelegate(new LookupDelegate(*this));
    setTabKeyNavigation(true);
    // Rows rebuilt without one (the last row cancelled or deleted, another URL without
    // categories, the tables closed) leave no current cell, and no cell changes to tell of it:
    // the KatID cell is left all the same.
    vcl::Connect(Model(), &QAbstractItemModel::modelReset, this, [this] {
        if (Model()->CurrentRow() < 0 && OnColExit)
            OnColExit();
    });
}

bool TCategoryGrid::IsLookupColumn(int column) const
{
    // An invalid index has column -1. currentChanged relies on this test when there was no
    // previous cell or there is no current one.
    if (column < 0 || !LookupField)
        return false;
    const db::TField* f = Model()->ColumnField(column);
    return f && f->FieldName().compare(LookupField(), Qt::CaseInsensitive) == 0;
}

QRect TCategoryGrid::CurrentCellRect() const
{
    // visualRect counts from the viewport, the result from the grid itself: with a viewport at
    // (20, 18), a cell at (0, 0) is returned at (20, 18).
    const QRect r = visualRect(currentIndex());
    return QRect(viewport()->mapTo(this, r.topLeft()), r.size());
}

void TCategoryGrid::SendTab()
{
    // Goes straight to the key handler and sends no release, so OnTabKeyUp is not called for it.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    keyPressEvent(&tab);
}

void TCategoryGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    dbctrls::TDBGrid::currentChanged(current, previous);
    // Only a change of column counts as leaving; moving up or down within the lookup column does
    // not call OnColExit.
    if (IsLookupColumn(previous.column()) && !IsLookupColumn(current.column()) && OnColExit)
        vcl::Guard([this] { OnColExit(); });
    placeLookup();
    viewport()->update();
}

void TCategoryGrid::focusInEvent(QFocusEvent* event)
{
    dbctrls::TDBGrid::focusInEvent(event);
    placeLookup();
}

void TCategoryGrid::placeLookup()
{
    // Drawing places it too; this also serves a window not yet on the screen.
    if (hasFocus() && OnLookupColumn() && OnDrawFocusedLookup) {
        // This also runs on each paint, so a callback that always repaints the grid would keep it
        // painting without end.
        const QRect cell = CurrentCellRect();
        vcl::Guard([&] { OnDrawFocusedLookup(cell); });
    }
}

void TCategoryGrid::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // The limits leave out control characters such as Tab (9), Enter (13) and Delete (127); Ctrl
    // and Alt combinations stay with the grid.
    const bool character = !text.isEmpty() && text[0].unicode() >= 32 && text[0].unicode() != 127 &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // A character handed over here is kept from the base grid, which would otherwise act on it
    // too.
    if (character && OnLookupColumn() && state() != QAbstractItemView::EditingState && OnLookupKey) {
        vcl::Guard([&] { OnLookupKey(text); });
        return;
    }
    dbctrls::TDBGrid::keyPressEvent(event);
}

void TCategoryGrid::keyReleaseEvent(QKeyEvent* event)
{
    dbctrls::TDBGrid::keyReleaseEvent(event);
    // A held Tab produces repeated releases; only the real one at the end is reported.
    if (event->key() == Qt::Key_Tab && !event->isAutoRepeat() && OnTabKeyUp)
        vcl::Guard([this] { OnTabKeyUp(); });
}

void TCategoryGrid::paintEvent(QPaintEvent* event)
{
    dbctrls::TDBGrid::paintEvent(event);
    placeLookup();
}

} // namespace links
