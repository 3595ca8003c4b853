#pragma once
// The Url Manager's grid of the current URL's categories: its KatID column shows each
// category's name, and a drop-down floats over the focused KatID cell to choose it.
#include "dbctrls/dbgrid.h"

#include <functional>

namespace links {

class TCategoryGrid : public dbctrls::TDBGrid {
public:
    explicit TCategoryGrid(QWidget* parent = nullptr);

    // The name of the KatID column's field (the drop-down's DataField).
    std::function<QString()> LookupField;
    // The name that a KatID cell shows.
    std::function<QString(int katId)> CategoryName;
    // The focused KatID cell was drawn at this rectangle (grid coordinates).
    std::function<void(const QRect& cell)> OnDrawFocusedLookup;
    std::function<void()> OnColExit;
    // A character typed while the KatID column is selected (Tab excepted).
    std::function<void(const QString& text)> OnLookupKey;
    // A Tab key was released in the grid.
    std::function<void()> OnTabKeyUp;

    bool IsLookupColumn(int column) const;
    // The KatID column is the current one.
    bool OnLookupColumn() const { return IsLookupColumn(currentIndex().column()); }
    // The rectangle of the current cell in the grid's own coordinates.
    QRect CurrentCellRect() const;
    // Sends the grid a Tab key press, as the keyboard would.
    void SendTab();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void placeLookup();
};

} // namespace links
