#include "ftpdlg.h"

#include "main_window.h"
#include "preview.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "vcl/dialogs.h"
#include "vcl/guard.h"
#include "vcl/strutils.h"
#include "win/winexec.h"
#include "vcl/position.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace app {

TfrmftpDlg* frmftpDlg = nullptr;

namespace {

QString key(const char* name, int i)
{
    return QLatin1String(name) + QString::number(i);
}

} // namespace

QString DefaultRemoteTarget(const QString& remoteDir, const QString& pageFile, bool trail)
{
    QString target = remoteDir;
    if (!(target.endsWith(u'/') || target.endsWith(u':')))
        target += u'/';
    // In a URL, "#", "?", "%" and a blank of the name would end it or change it: the name is
    // percent-encoded there, so the remote file takes exactly the page's name. A "host:/dir"
    // target holds the path as it is.
    const QString name = FileNamePart(pageFile);
    target += remoteDir.contains(QLatin1String("://")) ? QString::fromLatin1(QUrl::toPercentEncoding(name)) : name;
    if (trail)
        target += u'l';
    return vcl::cut(target, 255);
}

TfrmftpDlg::TfrmftpDlg(QWidget* parent) : QDialog(parent)
{
    frmftpDlg = this;
    setObjectName(QStringLiteral("frmftpDlg"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    vcl::SetDialogBorder(this);
    setWindowTitle(QStringLiteral("frmftpDlg"));

    auto* layout = new QHBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a dialog border is not sized by the user
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto* bevelLayout = new QVBoxLayout(Bevel1);
    Label1 = new QLabel(QStringLiteral("Transfer file :"), Bevel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    cbFtpLoc = new QComboBox(Bevel1);
    cbFtpLoc->setObjectName(QStringLiteral("cbFtpLoc"));
    cbFtpLoc->setEditable(true);
    cbFtpLoc->setInsertPolicy(QComboBox::NoInsert);
    cbFtpLoc->setMinimumWidth(320);
    cbFtpLoc->setProperty("Tag", 0);
    bevelLayout->addWidget(Label1);
    bevelLayout->addWidget(cbFtpLoc);
    bevelLayout->addStretch();
    layout->addWidget(Bevel1, 1);

    auto* buttons = new QVBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    layout->addLayout(buttons);

    vcl::Connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    // Cancel goes straight to reject, so the history and the ini file stay as they were.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmftpDlg::~TfrmftpDlg()
{
    // A dialog clears the global only while it still points to itself, so one created later keeps
    // its place there.
    if (frmftpDlg == this)
        frmftpDlg = nullptr;
}

void TfrmftpDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once. FormActivate appends to the label's own text and
    // resets the target box, so a second run would repeat the page name and discard what was
    // typed.
    if (m_activated)
        return;
    m_activated = true;
    vcl::Guard([this] { FormActivate(); });
    // Filling the label changes the size the dialog needs, so it is resized before it is centred.
    adjustSize();
    vcl::CenterOnScreen(this);
    OKBtn->setFocus();
}

void TfrmftpDlg::FormActivate()
{
    TConfig& config = frmMain->Config;
    const QString pageFile = frmMain->CurrentPageFile();
    setWindowTitle(QStringLiteral("FTP"));
    Label1->setText(Label1->text() + QStringLiteral("\r\n\r\n   ") + pageFile + QStringLiteral(" to:"));
    const vcl::TStringList& history = *config.FtpHistory;
    const int n = HistoryCount(history);

    DefaultRemote = DefaultRemoteTarget(config.RemoteDir, pageFile, config.Trail);
    cbFtpLoc->setProperty("Tag", 0);
    QStringList targets;
    for (int i = 1; i <= n; ++i)
        targets << history.Values(key("Remote", i));
    const int match = FtpHistoryEntry(history, pageFile, EntryOfSeveral::Last);
    cbFtpLoc->clear();
    cbFtpLoc->addItems(targets);
    if (match > 0) {
        cbFtpLoc->setCurrentIndex(match - 1);
        cbFtpLoc->setProperty("Tag", match);
    } else {
        cbFtpLoc->setCurrentIndex(-1);
        cbFtpLoc->setEditText(DefaultRemote);
    }
}

bool CarriesLogin(const QString& target)
{
    const qsizetype scheme = target.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        const QString rest = target.mid(scheme + 3);
        return rest.left(rest.indexOf(u'/')).contains(u'@');
    }
    // "user@host:/dir", also with a password: an "@" before the path.
    return target.left(target.indexOf(u'/')).contains(u'@');
}

bool RefusedForLogin(const QString& target)
{
    if (!CarriesLogin(target))
        return false;
    vcl::MessageDlg(QStringLiteral("The remote target holds a login, which would be stored in Vornalis.ini: "
                                   "take it out of the target and put it in ~/.netrc (chmod 600)."),
                    vcl::mtError, vcl::mbOK);
    return true;
}

void TfrmftpDlg::OKBtnClick()
{
    TConfig& config = frmMain->Config;
    const QString pageFile = frmMain->CurrentPageFile();
    const QString text = cbFtpLoc->currentText();
    const int tag = cbFtpLoc->property("Tag").toInt();

    // A password in the target would stand in Vornalis.ini and on a command line: refused before
    // anything is stored or started.
    if (RefusedForLogin(text))
        return;

    // The history is changed on a copy, so a configuration that cannot be written leaves the
    // record as it was and a second OK does not add the entry twice.
    std::unique_ptr<vcl::TStringList> saved = std::move(config.FtpHistory);
    auto history = std::make_unique<vcl::TStringList>(*saved);
    const int n = HistoryCount(*history);
    if (text == DefaultRemote) {
        if (tag > 0) {
            history->SetValues(key("File", tag), history->Values(key("File", n)));
            history->SetValues(key("Remote", tag), history->Values(key("Remote", n)));
            history->SetValues(QStringLiteral("Count"), QString::number(n - 1));
        }
    } else if (tag != 0) {
        if (history->Values(key("Remote", tag)) != text)
            history->SetValues(key("Remote", tag), text);
        // An entry found in lower case takes the page's own path from now on.
        history->SetValues(key("File", tag), pageFile);
    } else {
        const int m = n + 1;
        history->SetValues(key("Remote", m), text);
        history->SetValues(key("File", m), pageFile);
        history->SetValues(QStringLiteral("Count"), QString::number(m));
    }
    config.FtpHistory = std::move(history);

    try {
        frmMain->WriteConfig();
    } catch (...) {
        config.FtpHistory = std::move(saved);
        throw;
    }
    // Only a stored history starts the upload: a failed write leaves the dialog open with nothing
    // sent, and the next OK sends once.
    frmMain->SendFiles(text);
    accept();
}

void TfrmMain::sbFtpClick()
{
    tblSide->CheckBrowseMode();
    if (!ftpChkFiles(QStringLiteral("Ws_Ftp"), Config.Ftp))
        return;
    TfrmftpDlg dialog(this);
    // exec() returns once the dialog is closed, and its destructor then clears frmftpDlg as this
    // method ends.
    dialog.exec();
}

void TfrmMain::SendFiles(const QString& remote)
{
    // Started without a shell; a word with a blank is quoted so that it arrives as one. The line
    // is not cut: a cut one would upload the page under a shortened remote name.
    QString line = CommandWord(Config.Ftp) + u' ' + CommandWord(QStringLiteral("local:") + CurrentPageFile()) + u' '
                   + CommandWord(remote);
    // For page file "a.htm" and target "host:/pub/a.htm", the words after the program are
    // "local:a.htm" and "host:/pub/a.htm".
    win::WinExec(line, win::SW_SHOWMINIMIZED);
}

} // namespace app
