#include "picker_frame.h"

#include "vn_edit.h"

#include "components/placemnt.h"
#include "db/table.h"
#include "dbctrls/dbmemo.h"
#include "dbctrls/dbgrid.h"
#include "dbctrls/dbnavigator.h"
#include "vcl/application.h"
#include "vcl/guard.h"
#include "vcl/inifiles.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace pages {

TPickerForm::TPickerForm(QWidget* parent, const char* name, const QString& caption, int width, int height)
    : QWidget(parent)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    // A window of its own, usable beside VN Edit although VN Edit is modal.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);
    resize(width, height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    Bar = new QHBoxLayout;
    Bar->setSpacing(1);
    DBNavigator = new dbctrls::TDBNavigator(this);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    DBNavigator->SetVisibleButtons({dbctrls::nbFirst, dbctrls::nbPrior, dbctrls::nbNext, dbctrls::nbLast});
    DBNavigator->setFixedSize(101, 25);
    Bar->addWidget(DBNavigator);
    layout->addLayout(Bar);
    DBGrid1 = new dbctrls::TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetOptions(dbctrls::dgTitles | dbctrls::dgIndicator | dbctrls::dgColumnResize | dbctrls::dgColLines |
                        dbctrls::dgRowLines | dbctrls::dgRowSelect);
    DBGrid1->SetReadOnly(true);
    layout->addWidget(DBGrid1, 1);
    Placement = new components::TPlacement(this);
    Placement->setObjectName(QStringLiteral("Placement"));
    // The object name doubles as the section in the ini file, so two pickers given the same name
    // would share one placement.
    Placement->Section = QLatin1String(name);
}

TPickerForm::~TPickerForm()
{
    // An exception leaving a destructor would end the program, so the saving runs under the guard.
    vcl::Guard([this] { Placement->SavePlacement(); });
}

void TPickerForm::SetSource(db::TDataSource* source)
{
    DBNavigator->SetDataSource(source);
    DBGrid1->SetDataSource(source);
}

QToolButton* TPickerForm::AddButton(const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setMinimumSize(25, 25);
    Bar->addWidget(b);
    return b;
}

db::TTable* TPickerForm::CategoryTable()
{
    auto* table = new db::TTable(this);
    table->setObjectName(QStringLiteral("tblKat"));
    table->DatabaseName = QStringLiteral("Link");
    table->TableName = QStringLiteral("KATEGORI.DB");
    table->IndexName = QStringLiteral("idxKategori");
    table->ReadOnly = true;
    return table;
}

namespace {

// The frame that the window manager draws around a window. Before a window is first shown its own
// is not known yet; the frame of the window that opened it stands in for it.
QMargins frameOf(const QWidget& window, const QWidget& standIn)
{
    auto margins = [](const QWidget& w) {
        const QRect frame = w.frameGeometry(), inner = w.geometry();
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    };
    const QMargins own = margins(window);
    return own.isNull() ? margins(standIn) : own;
}

} // namespace

QRect TPickerForm::besideOpener(const QMargins& frame) const
{
    const QWidget& opener = *parentWidget();
    const QRect room = screen() ? screen()->availableGeometry() : QRect(QPoint(0, 0), QSize(1 << 20, 1 << 20));
    const QRect editor = opener.frameGeometry();
    QRect place(QPoint(0, 0), geometry().marginsAdded(frame).size());
    const int gap = FirstOffset.x();
    place.moveTop(qBound(room.top(), editor.top() + FirstOffset.y(), qMax(room.top(), room.bottom() + 1 - place.height())));
    // Right of it, else left of it.
    if (editor.right() + gap + place.width() <= room.right()) {
        place.moveLeft(editor.right() + 1 + gap);
        return place;
    }
    if (editor.left() - gap - place.width() >= room.left()) {
        place.moveRight(editor.left() - 1 - gap);
        return place;
    }
    // No room beside it: over its text at its right edge, clear of its menu, tool bar and scroll
    // bars, which stay in sight; shortened when the text is lower than the window.
    QRect text = editor.intersected(room);
    if (const auto* vnEdit = qobject_cast<const TfrmData*>(&opener)) {
        const QWidget* area = vnEdit->MemoData->viewport();
        text = QRect(area->mapToGlobal(QPoint(0, 0)), area->size()).intersected(room);
    }
    text.adjust(gap, gap, -gap, -gap);
    place.moveRight(text.right());
    if (place.left() < room.left())
        place.moveLeft(room.left());
    place.moveTop(qMax(place.top(), text.top()));
    if (place.bottom() > text.bottom())
        place.moveBottom(text.bottom());
    if (place.top() < text.top())
        place.setTop(text.top());
    return place;
}

void TPickerForm::RestorePlacement()
{
    // "Vornalis.ini" in the program's folder.
    Placement->IniFileName = QFileInfo(vcl::Application.ExeName()).path() + QStringLiteral("/Vornalis.ini");
    const bool stored = vcl::TIniFile(Placement->IniFileName).ReadInteger(Placement->Section, QStringLiteral("PlaceNormPosR"), 0) != 0;
    Placement->RestorePlacement();
    // Never placed before: beside the window that opened it, clear of its controls.
    if (!stored && parentWidget() && !m_placed) {
        const QMargins frame = frameOf(*this, *parentWidget());
        const QRect inner = besideOpener(frame).marginsRemoved(frame);
        resize(width(), qMax(minimumSizeHint().height(), inner.height()));
        // move() takes the frame's place, as far as the window knows its frame yet.
        move(inner.topLeft() - (geometry().topLeft() - frameGeometry().topLeft()));
        m_placed = true;
        return;
    }
    m_placed = true;
    // Whole on the screen, wherever an old placement put it.
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        QRect frame = frameGeometry();
        frame.moveRight(qMin(frame.right(), room.right()));
        frame.moveBottom(qMin(frame.bottom(), room.bottom()));
        frame.moveLeft(qMax(frame.left(), room.left()));
        frame.moveTop(qMax(frame.top(), room.top()));
        move(frame.topLeft());
    }
}

void TPickerForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example on minimizing and restoring;
    // they must not open the datasets again.
    if (!event->spontaneous())
        vcl::Guard([this] { FormShow(); });
}

void TPickerForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        vcl::Guard([this] { FormClose(); });
}

void InsertPickedMacro(const QString& a, const QString& b)
{
    if (!frmData)
        return;
    frmData->raise();
    frmData->activateWindow();
    frmData->InsertMacro(a, b);
}

} // namespace pages
