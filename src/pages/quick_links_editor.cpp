#include "quick_links_editor.h"

#include "new_separator.h"

#include "app/main_window.h"
#include "app/tool_windows.h"
#include "components/bcombo.h"
#include "components/sorted_list.h"
#include "components/spin_edit.h"
#include "db/datasource.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "dbctrls/dbcheckbox.h"
#include "dbctrls/dbedit.h"
#include "dbctrls/dbradiogroup.h"
#include "vcl/application.h"
#include "vcl/exceptions.h"
#include "vcl/guard.h"
#include "vcl/window_keys.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <optional>

namespace pages {

TfrmTemplate* frmTemplate = nullptr;

namespace {

// Gives the main window as a reference or throws, so callers need no null check of their own; the
// slots and FormClose run under a guard that takes the exception.
app::TfrmMain& mainWindow()
{
    if (!app::frmMain)
        throw vcl::Exception(QStringLiteral("The main window is not open"));
    return *app::frmMain;
}

// The small-integer fields of the template tables hold ids up to this.
constexpr int MaxSmallId = 32767;

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint = {})
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    // Push buttons in a dialog are auto-default, which would let Enter press whichever one has the
    // focus. With this off, Enter stays with OK, the one button made default.
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

TfrmTemplate::TfrmTemplate(QWidget* parent) : QDialog(parent)
{
    frmTemplate = this;
    setObjectName(QStringLiteral("frmTemplate"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setModal(true);

    dsTmplt = new db::TDataSource(this);
    dsTmplt->setObjectName(QStringLiteral("dsTmplt"));
    tblCat = new db::TTable(this);
    tblCat->setObjectName(QStringLiteral("tblCat"));
    tblCat->DatabaseName = QStringLiteral("Link");
    tblCat->TableName = QStringLiteral("KATEGORI.DB");
    tblCat->IndexName = QStringLiteral("idxKategori");
    tblC2T = new db::TTable(this);
    tblC2T->setObjectName(QStringLiteral("tblC2T"));
    tblC2T->DatabaseName = QStringLiteral("Link");
    tblC2T->TableName = QStringLiteral("cat2tmpt.db");
    qryHtml = new db::TQuery(this);
    qryHtml->setObjectName(QStringLiteral("qryHtml"));
    qryHtml->DatabaseName = QStringLiteral("Link");
    qryHtml->RequestLive = true;

    auto* layout = new QVBoxLayout(this);

    auto* headRow = new QHBoxLayout;
    dbeHead = new dbctrls::TDBEdit(this);
    dbeHead->setObjectName(QStringLiteral("dbeHead"));
    dbeHead->SetDataSource(dsTmplt);
    dbeHead->SetDataField(QStringLiteral("Heading"));
    headRow->addWidget(label(this, QStringLiteral("Page Heading:"), dbeHead));
    headRow->addWidget(dbeHead, 1);
    layout->addLayout(headRow);

    auto* options = new QHBoxLayout;
    GroupBox1 = new QGroupBox(QStringLiteral("Index"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* indexBox = new QVBoxLayout(GroupBox1);
    seTmplt = new components::TSpinEdit(GroupBox1);
    seTmplt->setObjectName(QStringLiteral("seTmplt"));
    seTmplt->setRange(0, 9);
    seTmplt->setValue(3);
    seTmplt->SetTypingAllowed(false);
    seTmplt->setToolTip(QStringLiteral("Number of Index columns"));
    auto* columns = new QHBoxLayout;
    columns->addWidget(label(GroupBox1, QStringLiteral("Columns :"), seTmplt));
    columns->addWidget(seTmplt);
    indexBox->addLayout(columns);
    dbcbTmplt = new dbctrls::TDBCheckBox(GroupBox1);
    dbcbTmplt->setObjectName(QStringLiteral("dbcbTmplt"));
    dbcbTmplt->setText(QStringLiteral("    E-Mail"));
    dbcbTmplt->setToolTip(QStringLiteral("Include e-mail address"));
    dbcbTmplt->ValueChecked = QStringLiteral("True");
    dbcbTmplt->ValueUnchecked = QStringLiteral("False");
    dbcbTmplt->SetDataSource(dsTmplt);
    dbcbTmplt->SetDataField(QStringLiteral("Mail"));
    indexBox->addWidget(dbcbTmplt);
    indexBox->addStretch();
    options->addWidget(GroupBox1);

    auto* headBox = new QVBoxLayout;
    dbrgHead = new dbctrls::TDBRadioGroup(this);
    dbrgHead->setObjectName(QStringLiteral("dbrgHead"));
    dbrgHead->SetItems({QStringLiteral("Heading 2"), QStringLiteral("Heading 3"), QStringLiteral("Heading 4")},
                       {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    dbrgHead->SetDataSource(dsTmplt);
    dbrgHead->SetDataField(QStringLiteral("Head"));
    headBox->addWidget(label(this, QStringLiteral("Category:"), dbrgHead));
    headBox->addWidget(dbrgHead);
    options->addLayout(headBox);

    auto* listBox = new QVBoxLayout;
    dbcbItems = new dbctrls::TDBCheckBox(this);
    dbcbItems->setObjectName(QStringLiteral("dbcbItems"));
    dbcbItems->setText(QStringLiteral(" Items"));
    dbcbItems->setToolTip(QStringLiteral("List with items"));
    dbcbItems->SetDataSource(dsTmplt);
    dbcbItems->SetDataField(QStringLiteral("ListeInd"));
    dbrgLst = new dbctrls::TDBRadioGroup(this);
    dbrgLst->setObjectName(QStringLiteral("dbrgLst"));
    dbrgLst->SetItems({QStringLiteral("Menu"), QStringLiteral("Unordered"), QStringLiteral("Ordered")},
                      {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    dbrgLst->SetDataSource(dsTmplt);
    dbrgLst->SetDataField(QStringLiteral("ListeType"));
    listBox->addWidget(dbcbItems);
    listBox->addWidget(dbrgLst);
    options->addLayout(listBox);

    auto* sepBox = new QVBoxLayout;
    cbHtml = new components::TBCombo(this);
    cbHtml->setObjectName(QStringLiteral("cbHtml"));
    btnNySkl = button(this, "btnNySkl", QStringLiteral("New"), QStringLiteral("Add separator"));
    sepBox->addWidget(label(this, QStringLiteral("Separator:"), cbHtml));
    sepBox->addWidget(cbHtml);
    sepBox->addWidget(btnNySkl, 0, Qt::AlignLeft);
    sepBox->addStretch();
    options->addLayout(sepBox);
    layout->addLayout(options);

    auto* dual = new QGridLayout;
    SrcList = new components::TSortedListBox(this);
    SrcList->setObjectName(QStringLiteral("SrcList"));
    DstList = new components::TSortedListBox(this);
    DstList->setObjectName(QStringLiteral("DstList"));
    dual->addWidget(label(this, QStringLiteral("Available categories"), SrcList), 0, 0);
    dual->addWidget(label(this, QStringLiteral("Selected categories"), DstList), 0, 2);
    dual->addWidget(SrcList, 1, 0);
    dual->addWidget(DstList, 1, 2);
    auto* moves = new QVBoxLayout;
    IncludeBtn = button(this, "IncludeBtn", QStringLiteral(">"));
    IncAllBtn = button(this, "IncAllBtn", QStringLiteral(">>"));
    ExcludeBtn = button(this, "ExcludeBtn", QStringLiteral("<"));
    ExAllBtn = button(this, "ExAllBtn", QStringLiteral("<<"));
    ExcludeBtn->setEnabled(false);
    ExAllBtn->setEnabled(false);
    moves->addStretch();
    for (QPushButton* b : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn})
        moves->addWidget(b);
    moves->addStretch();
    dual->addLayout(moves, 1, 1);
    dual->setColumnStretch(0, 1);
    dual->setColumnStretch(2, 1);
    layout->addLayout(dual, 1);

    auto* buttons = new QHBoxLayout;
    OKBtn = button(this, "OKBtn", QStringLiteral("OK"));
    OKBtn->setDefault(true);
    CancelBtn = button(this, "CancelBtn", QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    resize(560, 400);

    vcl::Connect(IncludeBtn, &QPushButton::clicked, this, [this] { IncludeBtnClick(); });
    vcl::Connect(SrcList, &QListWidget::itemDoubleClicked, this, [this] { IncludeBtnClick(); });
    vcl::Connect(ExcludeBtn, &QPushButton::clicked, this, [this] { ExcludeBtnClick(); });
    vcl::Connect(DstList, &QListWidget::itemDoubleClicked, this, [this] { ExcludeBtnClick(); });
    vcl::Connect(IncAllBtn, &QPushButton::clicked, this, [this] { IncAllBtnClick(); });
    vcl::Connect(ExAllBtn, &QPushButton::clicked, this, [this] { ExcAllBtnClick(); });
    vcl::Connect(btnNySkl, &QPushButton::clicked, this, [this] { btnNySklClick(); });
    vcl::Connect(cbHtml, &components::TBCombo::Change, this, [this] { cbHtmlChange(); });
    vcl::Connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    vcl::SetHelpContext(*this, 30);

    try {
        FormCreate();
    } catch (...) {
        // No row may stay in editing in the main window's table when the window cannot open.
        vcl::Guard([this] { FormClose(); });
        app::ShowMainWindowAfterTool();
        throw;
    }
}

TfrmTemplate::~TfrmTemplate()
{
    if (!m_closed) {
        hide();
        vcl::Guard([this] { FormClose(); });
        app::ShowMainWindowAfterTool();
    }
    if (frmTemplate == this)
        frmTemplate = nullptr;
}

void TfrmTemplate::FormCreate()
{
    app::TfrmMain& main = mainWindow();
    vcl::TCursorScope hourglass;
    db::TTable* tblTmplt = main.tblTmplt;
    m_pageId = main.tblSide->FieldByName(QStringLiteral("Id"))->AsInteger();
    const QString title = main.tblSide->FieldByName(QStringLiteral("Title"))->AsString();
    setWindowTitle(QStringLiteral(" Quick Links - ") + title);
    if (m_pageId > MaxSmallId)
        throw vcl::Exception(QStringLiteral("Page id %1 is too large for a Quick Links page").arg(m_pageId));

    dsTmplt->SetDataSet(tblTmplt);
    tblC2T->Open();
    tblCat->Open();
    SrcList->Clear();
    DstList->Clear();
    tblTmplt->Open();

    const bool stored = main.tblSide->FieldByName(QStringLiteral("Edit"))->AsInteger() == app::pkQuickLinks &&
                        tblTmplt->FindKey({m_pageId});
    if (stored) {
        tblTmplt->Edit();
        // The categories the page has chosen, read once rather than once per category.
        main.qryC2T->Close();
        main.qryC2T->SQL = QStringList{QStringLiteral("Select * from cat2tmpt where TmpltID = :ID")};
        main.qryC2T->ParamByName(QStringLiteral("ID"))->SetAsInteger(m_pageId);
        main.qryC2T->Open();
        QSet<int> chosen;
        for (main.qryC2T->First(); !main.qryC2T->Eof(); main.qryC2T->Next())
            chosen.insert(main.qryC2T->FieldByName(QStringLiteral("CatID"))->AsInteger());
        main.qryC2T->Close();
        for (tblCat->First(); !tblCat->Eof(); tblCat->Next()) {
            const int id = tblCat->FieldByName(QStringLiteral("KatID"))->AsInteger();
            (chosen.contains(id) ? DstList : SrcList)->Add(tblCat->FieldByName(QStringLiteral("Kategori"))->AsString(), id);
        }
        seTmplt->setValue(tblTmplt->FieldByName(QStringLiteral("Index"))->AsInteger());
    } else {
        tblTmplt->Append();
        tblTmplt->FieldByName(QStringLiteral("Mail"))->SetAsBoolean(true);
        tblTmplt->FieldByName(QStringLiteral("Head"))->SetAsInteger(2);
        tblTmplt->FieldByName(QStringLiteral("Index"))->SetAsInteger(3);
        tblTmplt->FieldByName(QStringLiteral("ListeInd"))->SetAsBoolean(true);
        tblTmplt->FieldByName(QStringLiteral("ListeType"))->SetAsInteger(2);
        tblTmplt->FieldByName(QStringLiteral("Skille"))->SetAsInteger(DefaultSeparator);
        tblTmplt->FieldByName(QStringLiteral("ID"))->SetAsInteger(m_pageId);
        tblTmplt->FieldByName(QStringLiteral("Heading"))->SetAsString(title);
        for (tblCat->First(); !tblCat->Eof(); tblCat->Next())
            SrcList->Add(tblCat->FieldByName(QStringLiteral("Kategori"))->AsString(),
                         tblCat->FieldByName(QStringLiteral("KatID"))->AsInteger());
    }
    SetButtons();
    tblCat->Close();
    tblC2T->Close();

    qryHtml->Close();
    qryHtml->SQL = QStringList{QStringLiteral("Select * from Html where ID = :ID")};
    qryHtml->ParamByName(QStringLiteral("ID"))->SetAsInteger(tblTmplt->FieldByName(QStringLiteral("Skille"))->AsInteger());
    qryHtml->Open();
    const QString separator = qryHtml->IsEmpty() ? QString() : qryHtml->FieldByName(QStringLiteral("Name"))->AsString();
    qryHtml->Close();
    qryHtml->SQL = QStringList{QStringLiteral("Select * from Html where KatID = ") + QString::number(SeparatorCategory)};
    FillcbHtml();
    SelectSeparator(separator);

    // From here on the index and the list kind follow their controls.
    vcl::Connect(seTmplt, &QSpinBox::valueChanged, this, [this] { seTmpltChange(); });
    vcl::Connect(dbcbItems, &QCheckBox::toggled, this, [this] { dbcbItemsClick(); });
    dbcbItemsClick();
    dbeHead->setFocus();
    main.HideForTool();
}

void TfrmTemplate::FormClose()
{
    m_closed = true;
    app::TfrmMain& main = mainWindow();
    // A row still in editing is dropped: only OK writes.
    main.tblTmplt->Close();
    qryHtml->Close();
}

void TfrmTemplate::done(int result)
{
    const bool closing = !m_closed;
    if (closing)
        vcl::Guard([this] { FormClose(); });
    QDialog::done(result);
    // Once this window is off the screen.
    if (closing)
        app::ShowMainWindowAfterTool();
}

void TfrmTemplate::FillcbHtml()
{
    // Runs whatever statement qryHtml holds, so the separator list must have been set as its SQL
    // beforehand. The row's ID becomes the item's value and its Name the visible text.
    qryHtml->Open();
    cbHtml->ClearValueItems();
    for (qryHtml->First(); !qryHtml->Eof(); qryHtml->Next())
        cbHtml->AddValueItem(qryHtml->FieldByName(QStringLiteral("ID"))->AsString(),
                             qryHtml->FieldByName(QStringLiteral("Name"))->AsString());
    qryHtml->Close();
}

void TfrmTemplate::SelectSeparator(const QString& name)
{
    // An empty name clears the selection, and so does a name not in the list, since findText then
    // answers -1.
    cbHtml->SetItemIndex(name.isEmpty() ? -1 : cbHtml->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TfrmTemplate::addCat()
{
    app::TfrmMain& main = mainWindow();
    // Each entry carries its category's id: categories of the same name stay apart.
    std::vector<int> ids;
    for (int i = 0; i < DstList->Count(); ++i) {
        const int id = DstList->Objects(i);
        // Refused before anything is deleted, so the page keeps its categories.
        if (id > MaxSmallId)
            throw vcl::Exception(QStringLiteral("Category \"%1\" has the id %2, too large for a Quick Links page")
                                     .arg(DstList->Strings(i))
                                     .arg(id));
        ids.push_back(id);
    }

    main.qryC2T->Close();
    main.qryC2T->SQL = QStringList{QStringLiteral("delete from cat2tmpt where TmpltID = :ID")};
    main.qryC2T->ParamByName(QStringLiteral("ID"))->SetAsInteger(m_pageId);
    main.qryC2T->ExecSQL();
    tblC2T->Open();
    try {
        for (int id : ids) {
            tblC2T->Append();
            tblC2T->FieldByName(QStringLiteral("TmpltID"))->SetAsInteger(m_pageId);
            tblC2T->FieldByName(QStringLiteral("CatID"))->SetAsInteger(id);
            tblC2T->Post();
        }
    } catch (...) {
        tblC2T->Close();
        throw;
    }
    tblC2T->Close();
}

int TfrmTemplate::GetFirstSelection(components::TSortedListBox* list)
{
    for (int i = 0; i < list->Count(); ++i)
        if (list->Selected(i))
            return i;
    return -1;
}

void TfrmTemplate::MoveSelected(components::TSortedListBox* list, components::TSortedListBox* target)
{
    for (int i = list->Count() - 1; i >= 0; --i)
        if (list->Selected(i)) {
            target->Add(list->Strings(i), list->Objects(i));
            list->Delete(i);
        }
}

// Selects one row after a move, with the index brought into the list's range. If rows 3 and 4 of
// five were moved, index 3 meets a count of 3 and becomes 2. An index of -1 becomes 0, and in an
// empty list it ends as -1, so nothing is selected.
void TfrmTemplate::SetItem(components::TSortedListBox* list, int index)
{
    list->setFocus();
    if (index < 0)
        index = 0;
    if (index > list->Count() - 1)
        index = list->Count() - 1;
    list->clearSelection();
    if (index >= 0) {
        list->SetSelected(index, true);
        // Moves the keyboard position to the same row; the flag neither selects nor clears, so the
        // selection just made stands.
        list->setCurrentRow(index, QItemSelectionModel::Current);
    }
    SetButtons();
}

void TfrmTemplate::SetButtons()
{
    const bool src = SrcList->Count() > 0, dst = DstList->Count() > 0;
    IncludeBtn->setEnabled(src);
    IncAllBtn->setEnabled(src);
    ExcludeBtn->setEnabled(dst);
    ExAllBtn->setEnabled(dst);
}

void TfrmTemplate::IncludeBtnClick()
{
    // Taken before the move, as the selection is gone afterwards; the row that slides into this
    // place is selected next, so repeated clicks walk down the list. With nothing selected,
    // nothing moves and the first row gets selected.
    const int i = GetFirstSelection(SrcList);
    if (i >= 0)
        MoveSelected(SrcList, DstList);
    SetItem(SrcList, i);
}

void TfrmTemplate::ExcludeBtnClick()
{
    const int i = GetFirstSelection(DstList);
    if (i >= 0)
        MoveSelected(DstList, SrcList);
    SetItem(DstList, i);
}

void TfrmTemplate::moveAll(components::TSortedListBox* list, components::TSortedListBox* target)
{
    for (int i = 0; i < list->Count(); ++i)
        target->Add(list->Strings(i), list->Objects(i));
    list->Clear();
    SetItem(list, 0);
}

void TfrmTemplate::IncAllBtnClick() { moveAll(SrcList, DstList); }

void TfrmTemplate::ExcAllBtnClick() { moveAll(DstList, SrcList); }

void TfrmTemplate::cbHtmlChange()
{
    const QString key = cbHtml->SelectedValue();
    // Without a selected value the field keeps its separator id, instead of getting the 0 that
    // toInt gives for an empty text.
    if (!key.isEmpty())
        mainWindow().tblTmplt->FieldByName(QStringLiteral("Skille"))->SetAsInteger(key.toInt());
}

void TfrmTemplate::seTmpltChange()
{
    mainWindow().tblTmplt->FieldByName(QStringLiteral("Index"))->SetAsInteger(seTmplt->value());
}

void TfrmTemplate::dbcbItemsClick()
{
    dbrgLst->setEnabled(dbcbItems->isChecked());
}

void TfrmTemplate::btnNySklClick()
{
    TfrmAddSkille dialog(this);
    dialog.exec();
}

// Saves in an order that lets the checks fail first: addCat can refuse a category id before the
// page or its template is posted. Marking the page as pkQuickLinks is what makes FormCreate look
// for the stored template the next time. The template row is posted before accept, because accept
// closes its table and would drop a row still in editing.
void TfrmTemplate::OKBtnClick()
{
    app::TfrmMain& main = mainWindow();
    addCat();
    main.tblSide->Edit();
    main.tblSide->FieldByName(QStringLiteral("Edit"))->SetAsInteger(app::pkQuickLinks);
    main.tblSide->Post();
    main.tblTmplt->Post();
    main.RefreshSide();
    // A failed step leaves the window open (the error has been shown), so nothing laid out is lost.
    accept();
}

void ShowQuickLinks()
{
    // The constructor does all the loading, so if it throws, exec is not reached and no dialog
    // appears.
    TfrmTemplate form;
    form.exec();
}

} // namespace pages
