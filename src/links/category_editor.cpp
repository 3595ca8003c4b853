#include "category_editor.h"

#include "link_rules.h"

#include "db/datasource.h"
#include "db/field.h"
#include "db/table.h"
#include "dbctrls/dbgrid.h"
#include "dbctrls/dbnavigator.h"
#include "vcl/guard.h"
#include "vcl/position.h"

#include <QFrame>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace links {

TdlgKategori* dlgKategori = nullptr;

TdlgKategori::TdlgKategori(QWidget* parent) : QDialog(parent)
{
    dlgKategori = this;
    setObjectName(QStringLiteral("dlgKategori"));
    setWindowTitle(QStringLiteral("Categories"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(278, 251);
    // The stand-in for the dialog's bold 8-point sans serif.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    setFont(font);

    tblKat = new db::TTable(this);
    tblKat->setObjectName(QStringLiteral("tblKat"));
    tblKat->DatabaseName = QStringLiteral("Link");
    tblKat->TableName = QStringLiteral("KATEGORI.DB");
    tblKat->IndexName = QStringLiteral("idxKategori");
    tblKat->BeforeDelete = [this](db::TDataSet&) { tblKatBeforeDelete(); };
    DataSource1 = new db::TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(tblKat);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFixedHeight(33);
    layout->addWidget(Panel1);
    DBNavigator = new dbctrls::TDBNavigator(Panel1);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    DBNavigator->SetVisibleButtons({dbctrls::nbFirst, dbctrls::nbPrior, dbctrls::nbNext, dbctrls::nbLast,
                                    dbctrls::nbInsert, dbctrls::nbDelete, dbctrls::nbCancel});
    DBNavigator->setGeometry(4, 4, 175, 25);
    DBNavigator->ConfirmDelete = true;
    DBNavigator->SetDataSource(DataSource1);
    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("Close"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    SpeedButton1->setAutoRaise(true);
    // A speed button, as the navigator's are: it takes no focus, so keys stay with the grid.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setGeometry(278 - 4 - 25, 4, 25, 25);
    vcl::Connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* inner = new QVBoxLayout(Panel2);
    inner->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Panel2, 1);
    DBGrid1 = new dbctrls::TDBGrid(Panel2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetOptions(dbctrls::dgEditing | dbctrls::dgTitles | dbctrls::dgIndicator | dbctrls::dgColumnResize |
                        dbctrls::dgColLines | dbctrls::dgRowLines | dbctrls::dgConfirmDelete);
    DBGrid1->SetDataSource(DataSource1);
    inner->addWidget(DBGrid1);
    DBGrid1->setTabKeyNavigation(true);

    FormCreate();
}

// The comparison leaves the pointer alone when a newer editor has already taken it over.
TdlgKategori::~TdlgKategori()
{
    // Freed without closing (an error on the way): the table goes without storing.
    if (dlgKategori == this)
        dlgKategori = nullptr;
}

void TdlgKategori::FormCreate()
{
    tblKat->Open();
    db::TField* id = tblKat->FieldByName(QStringLiteral("KatID"));
    id->Name = QStringLiteral("tblKatKatID");
    id->SetDisplayLabel(QStringLiteral("ID"));
    id->SetDisplayWidth(5);
    id->SetReadOnly(true);
    // The number stays in the table but out of the grid, so only the name can be edited there.
    id->SetVisible(false);
    db::TField* name = tblKat->FieldByName(QStringLiteral("Kategori"));
    name->Name = QStringLiteral("tblKatKategori");
    name->SetDisplayLabel(QStringLiteral("Category"));
    name->SetDisplayWidth(29);
}

void TdlgKategori::FormClose()
{
    // With the table already closed nothing can be pending, so a repeated call does nothing.
    if (!tblKat->Active())
        return;
    // Has to come before Close: an error raised here skips the close and reaches the guard in done
    // with the table still open.
    tblKat->CheckBrowseMode();
    tblKat->Close();
}

// close() leads to done() by way of reject(), so this button, the title bar and Esc all settle the
// pending row in the same way.
void TdlgKategori::SpeedButton1Click() { close(); }

void TdlgKategori::tblKatBeforeDelete() { CategoryBeforeDelete(*tblKat); }

void TdlgKategori::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Centred on the screen, not on the window that opened it.
    vcl::CenterOnScreen(this);
    // The names are typed into the grid, also right after the navigator's Insert.
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TdlgKategori::done(int result)
{
    // Returning without QDialog::done keeps the dialog open, so that the user can correct or
    // cancel the row.
    if (!vcl::Guard([this] { FormClose(); }))
        return;
    QDialog::done(result);
}

} // namespace links
