// VN Edit's snippet menus, buttons and popups, built from HTMLKAT.DB and HTML.DB.
#include "new_html.h"
#include "vn_edit.h"

#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "dbctrls/dbmemo.h"
#include "vcl/guard.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QToolButton>

namespace pages {

namespace {

// The Tag property carries a category id on menus and buttons and a snippet id on menu entries. A
// null object or an unset Tag gives 0.
int tagOf(const QObject* o)
{
    return o ? o->property("Tag").toInt() : 0;
}

// A name is shown as typed: an "&" in it is not a menu accelerator.
QString caption(QString name)
{
    return name.replace(u'&', QStringLiteral("&&"));
}

} // namespace

// Walks the categories once, giving each an entry in the Html menu and, where one exists,
// labelling its toolbar button. It needs the menu and the toolbar built and qryHtml ready.
void TfrmData::HtmlInit()
{
    tblHtmlCat->Open();
    try {
        for (tblHtmlCat->First(); !tblHtmlCat->Eof(); tblHtmlCat->Next()) {
            const int katId = tblHtmlCat->FieldByName(QStringLiteral("KatID"))->AsInteger();
            const QString name = tblHtmlCat->FieldByName(QStringLiteral("Kategori"))->AsString();
            auto* item = new QMenu(caption(name), this);
            item->setObjectName(QStringLiteral("HtmlCat%1").arg(katId));
            item->setProperty("Tag", katId);
            HtmlAdd(item, katId);
            if (item->isEmpty()) {
                // A category without snippets stands as a plain item that does nothing.
                QAction* plain = Html1->addAction(caption(name));
                plain->setObjectName(item->objectName());
                plain->setProperty("Tag", katId);
                delete item;
            } else {
                item->menuAction()->setProperty("Tag", katId);
                Html1->addMenu(item);
            }
            // These are the slots createToolBar fills. A category 10 or 11 has no button and
            // appears in the menu only.
            if ((katId >= 1 && katId <= 9) || (katId >= 12 && katId <= 14)) {
                sbHtml[katId]->setProperty("Tag", katId);
                sbHtml[katId]->setToolTip(name);
                // The name's first letters, so the buttons tell their categories apart.
                sbHtml[katId]->setText(caption(name.left(4)));
                // Measured again because the new text may be wider than the number the button was
                // created with.
                sbHtml[katId]->setMinimumSize(sbHtml[katId]->sizeHint().expandedTo(QSize(25, 25)));
            }
        }
    } catch (...) {
        tblHtmlCat->Close();
        throw;
    }
    tblHtmlCat->Close();
}

// The query parameter ID is a category id, while the field ID read below is the snippet's own. The
// query is closed first so that it runs again with the new value.
void TfrmData::HtmlAdd(QMenu* item, int katId)
{
    qryHtml->Close();
    qryHtml->ParamByName(QStringLiteral("ID"))->SetAsInteger(katId);
    qryHtml->Open();
    for (; !qryHtml->Eof(); qryHtml->Next())
        ItemAdd(item, qryHtml->FieldByName(QStringLiteral("Name"))->AsString(),
                qryHtml->FieldByName(QStringLiteral("ID"))->AsInteger());
    qryHtml->Close();
}

void TfrmData::ItemAdd(QMenu* parent, const QString& name, int id)
{
    if (name.isEmpty())
        return;
    QAction* a = parent->addAction(caption(name));
    // Only the id is kept; mInsertHtml reads the Html text at the click, so the menu holds no copy
    // that could grow stale.
    a->setProperty("Tag", id);
    vcl::Connect(a, &QAction::triggered, this, [this, a] { mInsertHtml(a); });
}

void TfrmData::mInsertHtml(QObject* sender)
{
    if (!MemoData->StartEdit())
        return;
    // The lookup runs on tblHtml's ID index. A snippet no longer in the table inserts nothing.
    if (!tblHtml->FindKey({tagOf(sender)}))
        return;
    MemoData->InsertText(tblHtml->FieldByName(QStringLiteral("Html"))->AsString());
}

// Rebuilds the one shared popup for category k, so entries of the category shown before must be
// cleared first.
void TfrmData::FindHtml(int k)
{
    pupHtml->clear();
    qryHtml->Close();
    qryHtml->ParamByName(QStringLiteral("ID"))->SetAsInteger(k);
    qryHtml->Open();
    try {
        for (; !qryHtml->Eof(); qryHtml->Next())
            ItemAdd(pupHtml, qryHtml->FieldByName(QStringLiteral("Name"))->AsString(),
                    qryHtml->FieldByName(QStringLiteral("ID"))->AsInteger());
    } catch (...) {
        qryHtml->Close();
        throw;
    }
    // popup() returns at once, without waiting for a choice. The query can be closed right after
    // it because the entries carry their ids themselves.
    pupHtml->popup(QCursor::pos() + QPoint(5, 8));
    qryHtml->Close();
}

void TfrmData::sbHtmlClick(QObject* sender)
{
    // A button whose category is not in the table still has Tag 0, so category 0 is looked up.
    FindHtml(tagOf(sender));
}

void TfrmData::sbNewHtmlClick()
{
    TfrmNewHtml dialog(this);
    dialog.exec();
}

} // namespace pages
