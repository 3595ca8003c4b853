#include "options.h"

#include "ftpdlg.h"
#include "main_window.h"
#include "vcl/application.h"
#include "vcl/guard.h"
#include "vcl/strutils.h"
#include "vcl/window_keys.h"
#include "work.h"
#include "vcl/position.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace app {

// Not an owner: the constructor stores the dialog here and the destructor takes it out again.
TdlgOptions* dlgOptions = nullptr;

namespace {

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // The same limit that OKBtnClick cuts to when it stores the text.
    e->setMaxLength(255);
    e->setMinimumWidth(260);
    return e;
}

QToolButton* browseButton(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    // A browse button takes no focus, so using it never reloads the fields.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Puts a field and its browse button into one widget, so that the form layout can take the pair as
// a single field. The row becomes the parent of both and destroys them with itself.
QWidget* withButton(QWidget* parent, QLineEdit* e, QToolButton* b)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    // Without this the default margins would set the field in from plain ones such as RemoteDir.
    layout->setContentsMargins(0, 0, 0, 0);
    e->setParent(row);
    b->setParent(row);
    layout->addWidget(e, 1);
    layout->addWidget(b);
    return row;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default, so Enter on a focused Cancel or Help would press
    // that button. With this off, Enter goes to OKBtn, the default button set in the constructor.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TdlgOptions::TdlgOptions(QWidget* parent) : QDialog(parent)
{
    dlgOptions = this;
    setObjectName(QStringLiteral("dlgOptions"));
    setWindowTitle(QStringLiteral("Options"));
    vcl::SetDialogBorder(this);
    vcl::SetHelpContext(*this, 90);

    auto* layout = new QHBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a dialog border is not sized by the user
    TabbedNoteBook = new QTabWidget(this);
    TabbedNoteBook->setObjectName(QStringLiteral("TabbedNoteBook"));
    layout->addWidget(TabbedNoteBook, 1);

    auto* user = new QWidget;
    user->setObjectName(QStringLiteral("UserInfo"));
    auto* userForm = new QFormLayout(user);
    Name = edit(user, "Name");
    email = edit(user, "email");
    userForm->addRow(QStringLiteral("Name:"), Name);
    userForm->addRow(QStringLiteral("email:"), email);
    TabbedNoteBook->addTab(user, QStringLiteral("User info"));

    auto* programs = new QWidget;
    programs->setObjectName(QStringLiteral("ProgramFileLocations"));
    auto* programsForm = new QFormLayout(programs);
    Browser = edit(programs, "Browser");
    SpeedBrowser = browseButton(programs, "SpeedBrowser");
    Ftp = edit(programs, "Ftp");
    SpeedFtp = browseButton(programs, "SpeedFtp");
    WorkDir = edit(programs, "WorkDir");
    SpeedWork = browseButton(programs, "SpeedWork");
    RemoteDir = edit(programs, "RemoteDir");
    programsForm->addRow(QStringLiteral("Browser:"), withButton(programs, Browser, SpeedBrowser));
    programsForm->addRow(QStringLiteral("Ftp:"), withButton(programs, Ftp, SpeedFtp));
    programsForm->addRow(QStringLiteral("Working folder:"), withButton(programs, WorkDir, SpeedWork));
    programsForm->addRow(QStringLiteral("Remote location:"), RemoteDir);
    TabbedNoteBook->addTab(programs, QStringLiteral("Program/file-locations"));

    auto* html = new QWidget;
    html->setObjectName(QStringLiteral("Html"));
    auto* htmlForm = new QFormLayout(html);
    BackGround = edit(html, "BackGround");
    BGColor = edit(html, "BGColor");
    chkTrail = new QCheckBox(QStringLiteral("Add trailing l"), html);
    chkTrail->setObjectName(QStringLiteral("chkTrail"));
    htmlForm->addRow(QStringLiteral("Background:"), BackGround);
    htmlForm->addRow(QStringLiteral("BGColor:"), BGColor);
    htmlForm->addRow(QStringLiteral("Remote Html files:"), chkTrail);
    TabbedNoteBook->addTab(html, QStringLiteral("Html"));

    auto* buttons = new QVBoxLayout;
    OKBtn = button(this, "OKBtn", QStringLiteral("OK"));
    OKBtn->setDefault(true);
    CancelBtn = button(this, "CancelBtn", QStringLiteral("Cancel"));
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("Help"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    layout->addLayout(buttons);

    OpenDialog1.DefaultExt.clear(); // see browseProgram
    OpenDialog1.Filter = QStringLiteral("Program files(*.EXE)|*.EXE|All files(*.*)|*.*");
    OpenDialog1.Options = vcl::ofFileMustExist;

    vcl::Connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    vcl::Connect(BitBtn1, &QPushButton::clicked, this, [] { vcl::Application.HelpContext(90); });
    vcl::Connect(SpeedBrowser, &QToolButton::clicked, this, [this] { SpeedBrowserClick(); });
    vcl::Connect(SpeedFtp, &QToolButton::clicked, this, [this] { SpeedFtpClick(); });
    vcl::Connect(SpeedWork, &QToolButton::clicked, this, [this] { SpeedWorkClick(); });
    vcl::Connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

TdlgOptions::~TdlgOptions()
{
    // If a second dialog has taken the pointer meanwhile, the end of the first must not clear it.
    if (dlgOptions == this)
        dlgOptions = nullptr;
}

void TdlgOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event comes again after each hiding; loading the fields then would throw away what
    // the user has typed.
    if (m_shown)
        return;
    m_shown = true;
    vcl::CenterOnScreen(this);
    vcl::Guard([this] { TabbedNoteBookEnter(); });
    // Name lies on the page that TabbedNoteBookEnter has just brought to the front, so it can take
    // the focus.
    Name->setFocus();
}

void TdlgOptions::focusMoved(QWidget* now)
{
    // Focus that leaves for another window and comes back is not an entry into the notebook.
    if (!now || now->window() != this)
        return;
    // Hiding a page's focused field passes the focus on through other widgets within one event;
    // only where it comes to rest counts.
    QTimer::singleShot(0, this, [this] { vcl::Guard([this] { focusSettled(); }); });
}

void TdlgOptions::focusSettled()
{
    // Asked afresh, since the focus may have moved on after the timer was set. Several queued
    // calls then find the same widget, and the comparison with m_lastFocus drops the repeats.
    QWidget* now = QApplication::focusWidget();
    if (!now || now->window() != this || now == m_lastFocus)
        return;
    // Must be worked out before m_lastFocus is overwritten. Going from CancelBtn to Name reloads
    // the fields; going from Name to email does not.
    const bool fromButton = m_lastFocus == OKBtn || m_lastFocus == CancelBtn || m_lastFocus == BitBtn1;
    m_lastFocus = now;
    if (fromButton && TabbedNoteBook->isAncestorOf(now))
        TabbedNoteBookEnter();
}

void TdlgOptions::TabbedNoteBookEnter()
{
    TabbedNoteBook->setCurrentIndex(0);
    // The configuration does not change while the dialog is open: loading it again would only
    // throw away what the user typed.
    if (m_loaded)
        return;
    m_loaded = true;
    const TConfig& c = frmMain->Config;
    Name->setText(c.Name);
    email->setText(c.email);
    Browser->setText(c.Browser);
    Ftp->setText(c.Ftp);
    WorkDir->setText(c.WorkDir);
    RemoteDir->setText(c.RemoteDir);
    BackGround->setText(c.BackGround);
    BGColor->setText(c.BGColor);
    chkTrail->setChecked(c.Trail);
}

void TdlgOptions::OKBtnClick()
{
    // A remote location with a password would stand in Vornalis.ini in the clear.
    if (RefusedForLogin(RemoteDir->text())) {
        // Back at the field to mend: a field given the focus by the program is no entry into
        // the notebook from a button, which would show the first page.
        TabbedNoteBook->setCurrentWidget(RemoteDir->parentWidget());
        m_lastFocus = RemoteDir;
        RemoteDir->setFocus();
        return;
    }
    TConfig& c = frmMain->Config;
    // A configuration that cannot be written leaves the record as it was, so that Cancel after
    // the error box stores nothing, as it promises.
    const auto fields = [&c] {
        return std::tie(c.Name, c.email, c.Browser, c.Ftp, c.WorkDir, c.RemoteDir, c.BackGround, c.BGColor, c.Trail);
    };
    const auto before = std::tuple<QString, QString, QString, QString, QString, QString, QString, QString, bool>(fields());
    c.Name = vcl::cut(Name->text(), 255);
    c.email = vcl::cut(email->text(), 255);
    c.Browser = vcl::cut(Browser->text(), 255);
    c.Ftp = vcl::cut(Ftp->text(), 255);
    c.WorkDir = vcl::cut(WorkDir->text(), 255);
    c.RemoteDir = vcl::cut(RemoteDir->text(), 255);
    c.BackGround = vcl::cut(BackGround->text(), 255);
    c.BGColor = vcl::cut(BGColor->text(), 255);
    c.Trail = chkTrail->isChecked();
    try {
        frmMain->WriteConfig();
    } catch (...) {
        fields() = before;
        throw;
    }
    frmMain->initPreviewBtn(OKBtn);
    accept();
}

void TdlgOptions::browseProgram(const QString& title, QLineEdit* target)
{
    // No default extension: Linux programs have none, and one added to a picked name would name
    // another file. The path keeps its letter case, since a lowered one may name no file at all.
    OpenDialog1.Title = title;
    // A cancelled file dialog leaves the field alone, and a picked name reaches the configuration
    // only with OK.
    if (OpenDialog1.Execute())
        target->setText(OpenDialog1.FileName);
}

void TdlgOptions::SpeedBrowserClick()
{
    browseProgram(QStringLiteral("Select browser"), Browser);
}

void TdlgOptions::SpeedFtpClick()
{
    browseProgram(QStringLiteral("Select ftp-program"), Ftp);
}

void TdlgOptions::SpeedWorkClick()
{
    TdlgWork dialog(this);
    dialog.exec();
}

} // namespace app
