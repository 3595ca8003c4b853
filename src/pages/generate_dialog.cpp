#include "generate_dialog.h"

#include "app/main_window.h"
#include "app/output_file.h"
#include "db/datasource.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "vcl/application.h"
#include "vcl/exceptions.h"
#include "vcl/guard.h"
#include "vcl/strutils.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pages {

TdlgGen* dlgGen = nullptr;
int TdlgGen::s_running = 0;

namespace {

app::TfrmMain& mainWindow()
{
    if (!app::frmMain)
        throw vcl::Exception(QStringLiteral("The main window is not open"));
    return *app::frmMain;
}

} // namespace

TdlgGen::TdlgGen(QWidget* parent) : QDialog(parent), TPageWriter(this, MainConfig())
{
    dlgGen = this;
    setObjectName(QStringLiteral("dlgGen"));
    setWindowTitle(QStringLiteral("Generate"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("Generate Html-page"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* choices = new QVBoxLayout(GroupBox1);
    Current = new QRadioButton(QStringLiteral("Current page"), GroupBox1);
    Current->setObjectName(QStringLiteral("Current"));
    Current->setChecked(true);
    All = new QRadioButton(QStringLiteral("All pages in scope"), GroupBox1);
    All->setObjectName(QStringLiteral("All"));
    All->setProperty("Tag", 1);
    choices->addWidget(Current);
    choices->addWidget(All);
    layout->addWidget(GroupBox1);

    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The dialog closes after OK also when the generation failed; the error has been shown then.
    // A click that comes while the run lets messages through (a double click) is ignored: the
    // run and the closing both wait for the run in progress.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        vcl::Guard([this] { OKBtnClick(OKBtn); });
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

TdlgGen::~TdlgGen()
{
    vcl::Guard([this] { FormClose(); });
    if (dlgGen == this)
        dlgGen = nullptr;
}

void TdlgGen::FormCreate()
{
    PrepareQueries();
    m_prepared = true;
}

void TdlgGen::FormClose()
{
    if (!m_prepared)
        return;
    m_prepared = false;
    UnprepareQueries();
}

bool TdlgGen::Running()
{
    return s_running != 0;
}

void TdlgGen::done(int result)
{
    // Closing would take the queries from under the run; the dialog closes when the run ends.
    if (Running())
        return;
    vcl::Guard([this] { FormClose(); });
    QDialog::done(result);
}

void TdlgGen::OKBtnClick(QObject* Sender)
{
    // A second run would move the list under the first one and close its queries.
    if (Running())
        return;
    app::TfrmMain& main = mainWindow();
    db::TQuery& side = *main.qrySide;

    try {
        tblData->Open();
        tblUrl->Open();
        tblSide->Open();
    } catch (...) {
        tblSide->Close();
        tblUrl->Close();
        tblData->Close();
        throw;
    }

    db::TBookmark mark = side.GetBookmark();
    main.dsSide->SetEnabled(false);
    auto restore = [&] {
        // Every step runs, whatever failed before it; the first failure of these goes on only
        // when the run itself succeeded.
        std::exception_ptr failure;
        auto step = [&failure](auto&& f) {
            try {
                f();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        };
        step([&] { tblSide->Close(); });
        step([&] { tblUrl->Close(); });
        step([&] { tblData->Close(); });
        step([&] {
            if (!mark.IsNull() && side.Active() && side.BookmarkValid(mark))
                side.GotoBookmark(mark);
        });
        step([&] { side.FreeBookmark(mark); });
        step([&] { main.dsSide->SetEnabled(true); });
        return failure;
    };

    {
        vcl::TCursorScope hourglass;
        struct RunScope {
            RunScope() { ++s_running; }
            ~RunScope() { --s_running; }
        } running;
        const bool all = Sender == OKBtn && All->isChecked();
        // The pages of the run share the links read in bulk; the next run reads them anew.
        const TLinkRun linkRun(Links(), all ? side.RecordCount() : 1);
        try {
            if (all) {
                for (side.First(); !side.Eof(); side.Next())
                    GeneratePage();
            } else {
                GeneratePage();
            }
        } catch (...) {
            restore();
            throw;
        }
        if (std::exception_ptr failure = restore())
            std::rethrow_exception(failure);
    }
}

void TdlgGen::GeneratePage()
{
    app::TfrmMain& main = mainWindow();
    db::TQuery& side = *main.qrySide;
    // An empty list has no current page to generate.
    if (!side.Active() || side.IsEmpty())
        return;

    const QString stored = side.FieldByName(QStringLiteral("File name"))->AsString();
    // The stored name is used whole: a cut one would name another file.
    QString name = stored;
    const int kind = side.FieldByName(QStringLiteral("Edit"))->AsInteger();
    const int32_t id = side.FieldByName(QStringLiteral("Id"))->AsInteger();

    app::TOutputFile file;
    main.OpenOutputFile(file, name);
    if (name.isEmpty())
        return;

    try {
        // The name the file was opened under is stored as it is: file names here tell letter case
        // apart, and a lowered path would name another file.
        if (name != stored && tblSide->FindKey({id})) {
            tblSide->Edit();
            tblSide->FieldByName(QStringLiteral("File name"))->SetAsString(name);
            tblSide->Post();
            main.RefreshSide();
        }
        switch (kind) {
        case 2: GenerateQuickLinksPage(id, file); break;
        case 1: GenerateFreePage(id, file); break;
        default: break; // a new page, or no kind: the file stays empty
        }
        // Only a complete page takes the old one's place.
        file.Commit();
    } catch (...) {
        file.Discard();
        throw;
    }
}

} // namespace pages
