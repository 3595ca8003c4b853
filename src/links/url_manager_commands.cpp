// The Url Manager's lists, commands, dataset events, keys and layout.
#include "url_manager.h"

#include "category_editor.h"
#include "category_grid.h"

#include "components/bcombo.h"
#include "components/elastic.h"
#include "components/valcombo.h"
#include "db/datasource.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "dbctrls/dbedit.h"
#include "dbctrls/dbgrid.h"
#include "vcl/application.h"
#include "vcl/dialogs.h"
#include "vcl/find_dialog.h"
#include "vcl/guard.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include <cmath>

namespace links {

namespace {

// Allowance added to width() before it is compared with the outer minimum, so the narrowest
// width() the form keeps is 480 - 8 = 472.
constexpr int kFrameWidth = 8;
constexpr int kMinOuterWidth = 480;

// In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundEven(double v) { return int(std::nearbyint(v)); }

// A field the dataset does not have is skipped, and an unchanged width is not written again.
// Widths below 1 are raised to 1, which matters for the proportions FormResize computes on a very
// narrow grid.
void setWidth(db::TDataSet& ds, const char* field, int width)
{
    if (db::TField* f = ds.FindField(QLatin1String(field)); f && f->DisplayWidth() != width)
        f->SetDisplayWidth(std::max(width, 1));
}

void setFieldVisible(db::TDataSet& ds, const char* field, bool visible)
{
    if (db::TField* f = ds.FindField(QLatin1String(field)); f && f->Visible() != visible)
        f->SetVisible(visible);
}

// Keeps a tool button and its menu item in step; either pointer may be null, so a command with
// only one of them works too.
void enableCommand(QToolButton* button, QAction* item, bool on)
{
    if (button)
        button->setEnabled(on);
    if (item)
        item->setEnabled(on);
}

bool editing(db::TDataSetState s) { return s == db::dsEdit || s == db::dsInsert; }

} // namespace

int32_t TfrmUrl::NextUrlID() { return links::NextUrlID(); }

void TfrmUrl::ReleaseUrlID() { links::ReleaseUrlID(); }

// ---- lists ----

void TfrmUrl::FillCategoryLists()
{
    // Both drop-downs are emptied first, so a second call after the category dialog does not
    // double the entries.
    ComboFilter->ClearValueItems();
    DBLookupCombo1->SetItems({});
    DBLookupCombo1->SetValues({});
    // "All" takes key 0 and the first place, ahead of the table's categories. Filtered()
    // recognises it by this very text, so the two literals must stay equal.
    ComboFilter->AddValueItem(QStringLiteral("0"), QStringLiteral("All"));
    QStringList names, ids;
    const QString order = tblKat->IndexName;
    // Walks the table in the order of this index. The previous index is put back on both the
    // normal and the exception path, because tblKat is shared with the rest of the form.
    tblKat->IndexName = QStringLiteral("idxKategori");
    try {
        db::TField* id = tblKat->FieldByName(QStringLiteral("KatID"));
        db::TField* name = tblKat->FieldByName(QStringLiteral("Kategori"));
        for (tblKat->First(); !tblKat->Eof(); tblKat->Next()) {
            ComboFilter->AddValueItem(id->AsString(), name->AsString());
            ids << id->AsString();
            names << name->AsString();
        }
    } catch (...) {
        tblKat->IndexName = order;
        throw;
    }
    tblKat->IndexName = order;
    // ids and names are filled in the same pass, so entry n of one belongs to entry n of the
    // other; the drop-down shows the name and stands for the id.
    DBLookupCombo1->SetValues(ids);
    DBLookupCombo1->SetItems(names);
}

// With keys "0", "3", "7", index 2 gives "7"; index -1 (nothing selected) gives an empty string,
// which RefreshUrlQuery turns into the number 0.
QString TfrmUrl::FilterKey() const
{
    const int i = ComboFilter->ItemIndex();
    const QStringList& keys = ComboFilter->Values;
    return i >= 0 && i < keys.size() ? keys[i] : QString();
}

bool TfrmUrl::Filtered() const
{
    const QString text = ComboFilter->currentText();
    return !text.isEmpty() && text != QStringLiteral("All");
}

// The joins give one row per membership: a URL in two categories is listed twice under "All", and
// one without a membership not at all. Names and widths are set after Open because they need the
// query's fields. The category column is hidden under a filter, where it would repeat the same
// value in each row.
void TfrmUrl::RefreshUrlQuery()
{
    qryUrl->Close();
    qryUrl->SQL.clear();
    qryUrl->SQL << QStringLiteral("SELECT D.ID, D.Navn, D1.KatID, D2.Kategori")
                << QStringLiteral("FROM \"URL.DB\" D, \"GRUPPE.DB\" D1, \"KATEGORI.DB\" D2")
                << QStringLiteral("WHERE (D1.ID = D.ID) AND (D2.KatID=D1.KatID)");
    const bool filtered = Filtered();
    if (filtered) {
        // The key comes from the category table; written as a number, nothing else can enter.
        qryUrl->SQL << QStringLiteral(" AND (D1.KatID = ") + QString::number(FilterKey().toInt()) + QStringLiteral(")");
    }
    qryUrl->SQL << QStringLiteral("ORDER BY D.Navn");
    qryUrl->Open();
    SetListFields();
    setFieldVisible(*qryUrl, "Kategori", !filtered);
    setWidth(*qryUrl, "Navn", filtered ? 64 : 41);
}

void TfrmUrl::SetListFields()
{
    // Field objects stay from one run to the next; a field without its name is new.
    db::TField* id = qryUrl->FindField(QStringLiteral("ID"));
    // Only the ID field is tested; its name stands as the mark that all four fields were set up,
    // so later runs leave labels and widths alone.
    if (!id || !id->Name.isEmpty())
        return;
    id->Name = QStringLiteral("qryUrlID");
    id->SetDisplayWidth(6);
    db::TField* name = qryUrl->FieldByName(QStringLiteral("Navn"));
    name->Name = QStringLiteral("qryUrlNavn");
    name->SetDisplayLabel(QStringLiteral("Name"));
    name->SetDisplayWidth(40);
    db::TField* kat = qryUrl->FieldByName(QStringLiteral("KatID"));
    kat->Name = QStringLiteral("qryUrlKatID");
    kat->SetVisible(false);
    db::TField* category = qryUrl->FieldByName(QStringLiteral("Kategori"));
    category->Name = QStringLiteral("qryUrlKategori");
    category->SetDisplayLabel(QStringLiteral("Category"));
    category->SetDisplayWidth(22);
}

// ---- dataset events ----

void TfrmUrl::dsUrlDataChange(db::TField* field)
{
    if (field || !qryUrl->Active() || qryUrl->IsEmpty() || !tblCurUrl->Active())
        return;
    tblCurUrl->FindKey({qryUrl->FieldByName(QStringLiteral("ID"))->AsInteger()});
}

void TfrmUrl::dsCurUrlStateChange()
{
    switch (dsCurUrl->State()) {
    // A row being inserted is not stored yet, so there is nothing to delete; Undo is the way out
    // of it.
    case db::dsInsert:
        enableCommand(SpeedDel, Deleterecord1, false);
        enableCommand(SpeedDelCat, DelCat, false);
        enableCommand(SpeedUndoRec, UndoRecord1, true);
        break;
    case db::dsEdit:
        enableCommand(SpeedUndoRec, UndoRecord1, true);
        break;
    default:
        enableCommand(SpeedDel, Deleterecord1, true);
        enableCommand(SpeedUndoRec, UndoRecord1, false);
        // Whether a category may be removed depends on the membership count, so it is worked out
        // again instead of simply being switched on.
        dstblGruppeDataChange(nullptr);
        break;
    }
}

void TfrmUrl::dstblGruppeStateChange()
{
    if (editing(dstblGruppe->State())) {
        enableCommand(SpeedUndoRec, UndoRecord1, true);
        enableCommand(SpeedDelCat, DelCat, false);
        return;
    }
    // A URL row still being edited or inserted keeps Undo: a new URL whose store failed can
    // still be abandoned.
    if (!editing(tblCurUrl->State()))
        enableCommand(SpeedUndoRec, UndoRecord1, false);
    SpeedDel->setEnabled(true);
    dstblGruppeDataChange(nullptr);
}

void TfrmUrl::dstblGruppeDataChange(db::TField*)
{
    if (!tblGruppe->Active())
        return;
    // The last membership cannot be removed through this command: with one row it is off, with two
    // it is on. A URL without any would drop out of the joined list.
    enableCommand(SpeedDelCat, DelCat, tblGruppe->RecordCount() > 1);
}

// On a duplicate, what was typed is carried into a new row before the exception goes on. The
// rethrow is needed: without it the handler would return normally and the refused post would
// proceed.
void TfrmUrl::tblCurUrlBeforePost()
{
    try {
        m_rules->UrlBeforePost();
    } catch (const EDuplicateUrl& refused) {
        StartFreshUrl(refused.Url, refused.Name);
        throw;
    }
}

void TfrmUrl::StartFreshUrl(const QString& url, const QString& name)
{
    speedNewClick();
    tblCurUrl->FieldByName(QStringLiteral("Url"))->SetAsString(url);
    tblCurUrl->FieldByName(QStringLiteral("Navn"))->SetAsString(name);
    // speedNewClick has already focused the address box, and Qt ignores a second setFocus on the
    // focused widget. Going by way of the name box makes the focus really leave and come back.
    dbEName->setFocus(Qt::OtherFocusReason);
    dbEUrl->setFocus(Qt::OtherFocusReason);
}

void TfrmUrl::tblGruppeAfterInsert() { m_rules->MembershipAfterInsert(); }

void TfrmUrl::tblGruppeAfterPost() { m_rules->MembershipAfterPost(); }

// ---- commands ----

void TfrmUrl::SettleRows()
{
    if (tblGruppe->Active())
        tblGruppe->CheckBrowseMode();
    if (tblCurUrl->Active())
        tblCurUrl->CheckBrowseMode();
}

void TfrmUrl::speedNewClick()
{
    m_rules->NewUrl();
    dbEUrl->setFocus(Qt::OtherFocusReason);
}

void TfrmUrl::SpeedUndoRecClick()
{
    // A new URL is given up through the rules object; for an existing one the pending changes of
    // both rows are dropped, the membership first.
    if (tblCurUrl->State() == db::dsInsert) {
        m_rules->AbandonNewUrl();
        return;
    }
    tblGruppe->Cancel();
    tblCurUrl->Cancel();
}

void TfrmUrl::SpeedDelClick()
{
    // No URL at all (an empty table): nothing to ask about or delete.
    if (!tblCurUrl->Active() || tblCurUrl->IsEmpty())
        return;
    if (vcl::MessageDlg(QStringLiteral("Delete record?"), vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    m_rules->DeleteUrl();
    // Steps to the row before the deleted one and remembers its number. From row 5 this gives 4;
    // the rebuilt list opens on row 1, and MoveBy(3) stands on row 4 again.
    qryUrl->Prior();
    const int position = qryUrl->RecNo();
    RefreshUrlQuery();
    // Left open: a position beyond the rebuilt list's end stands on its last row.
    if (!qryUrl->IsEmpty() && position > 1)
        qryUrl->MoveBy(position - 1);
    // RefreshUrlQuery has set fixed column widths; this fits them to the grid again.
    FormResize();
}

void TfrmUrl::SpeedDelCatClick() { m_rules->RemoveMembership(); }

void TfrmUrl::ComboFilterChange()
{
    // Pending edits are stored before the query runs, so the new list can show them. If storing
    // throws, the list stays as it was.
    SettleRows();
    RefreshUrlQuery();
    FormResize();
}

void TfrmUrl::SpeedCatClick()
{
    // Refilling the filter clears its selection, so the index is kept across the dialog. If the
    // list has become shorter, say index 4 with 4 entries left, nothing is selected.
    const int index = ComboFilter->currentIndex();
    {
        TdlgKategori dialog(this);
        dialog.exec();
    }
    FillCategoryLists();
    ComboFilter->SetItemIndex(index < ComboFilter->count() ? index : -1);
    tblKat->Refresh();
    tblGruppe->Refresh();
}

// tblCurUrl is opened before the list because dsUrlDataChange does nothing while it is closed.
// qryUrl still holds the SQL of the last RefreshUrlQuery, so the filter survives the import.
void TfrmUrl::ReopenDataSets(int position)
{
    tblGruppe->Open();
    tblCurUrl->Open();
    qryUrl->Open();
    if (!qryUrl->IsEmpty() && position > 1)
        qryUrl->MoveBy(position - 1);
    tblKat->Open();
}

void TfrmUrl::speedImportClick()
{
    // Calling an empty std::function would throw, so an unset dialog makes the command do nothing.
    if (!UrlManagerDialogs().ShowImport)
        return;
    const int position = qryUrl->Active() ? qryUrl->RecNo() : 0;
    tblCurUrl->Close();
    tblGruppe->Close();
    qryUrl->Close();
    tblKat->Close();
    // The datasets are opened again even when the import throws; otherwise the form would be left
    // with all four closed.
    try {
        UrlManagerDialogs().ShowImport(*this);
    } catch (...) {
        ReopenDataSets(position);
        throw;
    }
    ReopenDataSets(position);
}

void TfrmUrl::Export1Click()
{
    if (UrlManagerDialogs().ShowExport)
        UrlManagerDialogs().ShowExport(*this);
}

void TfrmUrl::spFindClick() { FindDialog1->Execute(); }

void TfrmUrl::FindDialog1Find()
{
    const QString wanted = FindDialog1->FindText().toLower();
    const bool down = FindDialog1->Options().testFlag(vcl::frDown);
    // The data source is off while the cursor runs through the rows, so the edit panel does not
    // follow each step. attach must run on both paths, or the list would stay cut off.
    dsUrl->SetEnabled(false);
    auto attach = [this] {
        dsUrl->SetEnabled(true);
        DBGrid1->setFocus(Qt::OtherFocusReason);
    };
    try {
        db::TField* name = qryUrl->FieldByName(QStringLiteral("Navn"));
        if (down) {
            // Starts at the next row, so repeating the search goes on from the last hit. The
            // comparison ignores case and looks anywhere in the name. Without a hit the cursor
            // stays where the walk ended.
            for (qryUrl->Next(); !qryUrl->Eof(); qryUrl->Next())
                if (name->AsString().toLower().contains(wanted))
                    break;
        } else {
            for (qryUrl->Prior(); !qryUrl->Bof(); qryUrl->Prior())
                if (name->AsString().toLower().contains(wanted))
                    break;
        }
    } catch (...) {
        attach();
        throw;
    }
    attach();
}

namespace {
// The standard cut, copy or paste to the edit box that has the focus.
void sendTo(QWidget* focus, std::initializer_list<QWidget*> boxes, const char* command)
{
    for (QWidget* box : boxes)
        if (box == focus) {
            // The command is looked up by name among the box's slots. With the focus elsewhere no
            // box matches and nothing happens.
            QMetaObject::invokeMethod(box, command);
            return;
        }
}
} // namespace

void TfrmUrl::Cut1Click() { sendTo(QApplication::focusWidget(), {dbEUrl, dbEName, dbEDesc}, "cut"); }

void TfrmUrl::Copy1Click() { sendTo(QApplication::focusWidget(), {dbEUrl, dbEName, dbEDesc}, "copy"); }

void TfrmUrl::Paste1Click() { sendTo(QApplication::focusWidget(), {dbEUrl, dbEName, dbEDesc}, "paste"); }

void TfrmUrl::Edit1Click()
{
    // Cut and Copy go by whether any of the three boxes holds text, not by a selection.
    const bool text = !dbEUrl->text().isEmpty() || !dbEName->text().isEmpty() || !dbEDesc->text().isEmpty();
    Cut1->setEnabled(text);
    Copy1->setEnabled(text);
}

void TfrmUrl::Exit1Click() { close(); }

void TfrmUrl::Contents1Click() { vcl::Application.HelpContext(1); }

// ---- the category grid ----

void TfrmUrl::PlaceLookupCombo()
{
    const QRect cell = DBGrid2->CurrentCellRect();
    // The cell's rectangle is relative to the grid, so the grid's own position is added: a cell at
    // (42, 20) in a grid at (10, 200) puts the drop-down at (52, 220). The height is the
    // drop-down's own, not the cell's.
    const QRect place(cell.left() + DBGrid2->x(), cell.top() + DBGrid2->y(), cell.width(),
                      DBLookupCombo1->sizeHint().height());
    if (DBLookupCombo1->geometry() != place)
        DBLookupCombo1->setGeometry(place);
    if (!DBLookupCombo1->isVisible())
        DBLookupCombo1->show();
    DBLookupCombo1->raise();
}

void TfrmUrl::DBGrid2ColExit() { DBLookupCombo1->hide(); }

void TfrmUrl::DBGrid2Enter() { DBGrid2->viewport()->update(); }

void TfrmUrl::DBLookupCombo1Enter() { FComboEntered = true; }

// ---- keys and layout ----

bool TfrmUrl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    // Qt passes a key press that a control ignores on to its parents; accepting only the focused
    // widget keeps one key from being handled again on the way up.
    if (w->window() != this || w != QApplication::focusWidget())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    bool consumed = false;
    vcl::Guard([&] {
        FormKeyDown(key);
        // FormKeyDown reports a swallowed key by ignoring the event, the reverse of Qt's usual
        // sense. If it throws, this line is not reached and the key goes on to the control.
        consumed = !key->isAccepted();
    });
    return consumed;
}

void TfrmUrl::FormKeyDown(QKeyEvent* event)
{
    // The event stays accepted unless the key is not to go on to the focused control.
    event->accept();
    QWidget* focus = QApplication::focusWidget();
    const auto within = [focus](QWidget* w) { return focus && (focus == w || w->isAncestorOf(focus)); };
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (within(DBGrid2) || within(DBLookupCombo1)) {
        // Shift+Tab may arrive as Backtab or as Tab, so both are taken. A membership row still
        // being inserted is cancelled when the user goes backwards; the key itself still goes on
        // and moves the focus.
        if ((event->key() == Qt::Key_Backtab || event->key() == Qt::Key_Tab) && mods == Qt::ShiftModifier) {
            if (tblGruppe->Active() && tblGruppe->State() == db::dsInsert)
                tblGruppe->Cancel();
        } else if (event->key() == Qt::Key_Tab && mods == Qt::ControlModifier) {
            DBGrid1->setFocus(Qt::TabFocusReason);
            event->ignore(); // the focus has gone on already
        }
    } else if (event->key() == Qt::Key_S && mods == Qt::ControlModifier) {
        ComboFilter->setFocus(Qt::ShortcutFocusReason);
    }
}

void TfrmUrl::FormResize()
{
    ComboFilter->move(dbEUrl->x() + dbEUrl->width() - ComboFilter->width(), ComboFilter->y());
    Label5->move(ComboFilter->x() - Label5->width() - 5, Label5->y());
    if (tblGruppe->Active()) {
        // Column widths follow the grid: at 380 pixels KatID gets 40 and Status 40 / 3, rounded to
        // 13.
        const int katId = roundEven(DBGrid2->width() / 9.5);
        setWidth(*tblGruppe, "KatID", katId);
        setWidth(*tblGruppe, "Status", roundEven(katId / 3.0));
    }
    if (qryUrl->Active()) {
        db::TField* category = qryUrl->FindField(QStringLiteral("Kategori"));
        // With the category column shown, a 770 pixel list gives Navn 70 and Kategori 38 (38.5
        // goes to the even number); with it hidden, Navn alone gets 110.
        if (category && category->Visible()) {
            setWidth(*qryUrl, "Navn", roundEven(DBGrid1->width() / 11.0));
            setWidth(*qryUrl, "Kategori", roundEven(DBGrid1->width() / 20.0));
        } else {
            setWidth(*qryUrl, "Navn", roundEven(DBGrid1->width() / 7.0));
        }
    }
    // A width of 460 gives 468, below 480, and becomes 472. At 472 the test is false, so a further
    // pass does not resize again.
    if (width() + kFrameWidth < kMinOuterWidth)
        resize(kMinOuterWidth - kFrameWidth, height());
    // Done last, when the column widths are set, so that the drop-down lands on the cell's new
    // place.
    if (DBLookupCombo1->isVisible() && DBGrid2->OnLookupColumn())
        PlaceLookupCombo();
}

} // namespace links
