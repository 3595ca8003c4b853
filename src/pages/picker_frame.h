#pragma once
// What the two pickers share: a window of its own beside VN Edit with a tool bar above a
// read-only grid, the navigator and the placement; showing and hiding run FormShow and
// FormClose. And the macro insertion into VN Edit.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QToolButton;

namespace components {
class TPlacement;
}
namespace db {
class TDataSource;
class TTable;
} // namespace db
namespace dbctrls {
class TDBGrid;
class TDBNavigator;
} // namespace dbctrls

namespace pages {

class TPickerForm : public QWidget {
    Q_OBJECT
public:
    ~TPickerForm() override; // saves the placement

    dbctrls::TDBGrid* DBGrid1 = nullptr;
    dbctrls::TDBNavigator* DBNavigator = nullptr;
    components::TPlacement* Placement = nullptr;

    // Opens the datasets and restores the placement.
    virtual void FormShow() = 0;
    // Closes the datasets; the window is hidden.
    virtual void FormClose() = 0;

protected:
    TPickerForm(QWidget* parent, const char* name, const QString& caption, int width, int height);
    // The grid and navigator follow source.
    void SetSource(db::TDataSource* source);
    QToolButton* AddButton(const char* name, const QString& text, const QString& hint);
    // The link categories by name, read only, owned by the window: "tblKat".
    db::TTable* CategoryTable();
    void RestorePlacement();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    QBoxLayout* Bar = nullptr;
    // Where the window first opens, from the top right corner of the window that opened it.
    QPoint FirstOffset{8, 0};

private:
    // The frame's place at a first opening beside the opener, clear of its menu and tool bar;
    // frame is the window manager's frame around this window.
    QRect besideOpener(const QMargins& frame) const;

    bool m_placed = false;
};

// Brings VN Edit to the front and inserts the macro there; nothing when VN Edit is not open.
void InsertPickedMacro(const QString& a, const QString& b);

} // namespace pages
