/*
 * Runs an installation described by an INI script beside the program. Ok starts a run that looks
 * for the database engine, tests the script, copies the files group by group and then makes the
 * menu entries. A failure that lets the run go on raises ErrorCount, which picks the closing
 * message; EInstallError ends the run early. Progress goes to the gauge of the backdrop frmBack,
 * which may be absent, and finishing the dialog closes that backdrop too.
 */
#include "install_dialog.h"

#include "back_form.h"
#include "folder_dialog.h"
#include "gauge.h"
#include "install_paths.h"
#include "progman.h"
#include "vcl/application.h"
#include "vcl/dialogs.h"
#include "vcl/guard.h"
#include "vcl/inifiles.h"
#include "vcl/strutils.h"
#include "win/winexec.h"
#include "win/winini.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QToolButton>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace install {

namespace {

const QString kDefault = QStringLiteral("Default");

TGauge* gauge()
{
    // Null without a backdrop, so callers test the result before they touch the gauge.
    return frmBack ? frmBack->gStatus : nullptr;
}

QPushButton* bitButton(QWidget* parent, const QString& name, const QString& caption, QStyle::StandardPixmap glyph,
                       int x)
{
    auto* b = new QPushButton(parent->style()->standardIcon(glyph), caption, parent);
    b->setObjectName(name);
    b->setGeometry(x, 160, 89, 33);
    // Qt makes push buttons in a dialog auto-default, and a focused one would then take Enter;
    // with this off, Enter stays with the default button, Ok.
    b->setAutoDefault(false);
    return b;
}

// FileCount: decimal, or hexadecimal after "0x"; nothing when it is no number.
std::optional<int> fileCount(const vcl::TIniFile& ini)
{
    // "0x1F" loses its prefix and is parsed in base 16 to 31, the same as a plain "31". A missing
    // key reads as empty text, which fails the conversion and so gives nullopt.
    const QString t = ini.ReadString(kDefault, QStringLiteral("FileCount"), QString()).trimmed();
    bool ok = false;
    int value = 0;
    if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toInt(&ok, 16);
    else
        value = t.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Why the script cannot be installed from, or empty when it can: it must be readable whole and
// name at least as many files as its FileCount says, so that a script cut short installs nothing.
QString scriptDamage(const QString& path)
{
    const QString unreadable = QStringLiteral("Could not read install.ini");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable;
    // The content is dropped: the read only brings out an error that opening the file does not
    // report.
    file.readAll();
    if (file.error() != QFileDevice::NoError)
        return unreadable;
    const vcl::TIniFile ini(path);
    const std::optional<int> expected = fileCount(ini);
    // Without a usable FileCount there is nothing to compare with, so the script passes.
    if (!expected)
        return QString();
    int named = 0;
    QStringList groups, files;
    ini.ReadSection(QStringLiteral("Groups"), groups);
    for (const QString& group : groups) {
        ini.ReadSectionValues(group, files);
        named += int(files.size());
    }
    // Only a shortfall counts as damage: with FileCount=5, a script naming 4 files is refused,
    // while one naming 6 is accepted.
    return named < *expected ? QStringLiteral("install.ini is incomplete: it names %1 of %2 files.").arg(named).arg(*expected)
                             : QString();
}

// Makes the folder with every missing parent; raises EInOutError with the system's reason.
void ForceDirectories(const QString& folder)
{
    // The empty path and "/" end here too, as they are shorter than three characters.
    if (folder.size() < 3 || QFileInfo(folder).isDir())
        return;
    QString made;
    // For "/opt/app" the parts are "", "opt" and "app", so made is tested as "/opt" and then
    // "/opt/app". The empty part before a leading or doubled slash makes no folder but still adds
    // its slash.
    for (const QString& part : folder.split(u'/')) {
        made += part;
        if (!part.isEmpty() && !QFileInfo(made).isDir()) {
            const QByteArray path = QFile::encodeName(made);
            // EEXIST is let through because something may have created the name since the test
            // above; whether it is a folder is settled next.
            if (::mkdir(path.constData(), 0777) != 0 && errno != EEXIST)
                throw vcl::EInOutError(QString::fromLocal8Bit(std::strerror(errno)), errno);
            // A plain file of that name also gives EEXIST, and is reported here as ENOTDIR.
            if (!QFileInfo(made).isDir())
                throw vcl::EInOutError(QString::fromLocal8Bit(std::strerror(ENOTDIR)), ENOTDIR);
        }
        made += u'/';
    }
}

} // namespace

QString ResolveDestination(const QString& folder)
{
    QString path = folder;
    // Only the user's own home is expanded: "~/app" becomes the home path plus "/app", while
    // "~other/app" is treated as a relative path.
    if (path == u'~' || path.startsWith(QStringLiteral("~/")))
        path = QDir::homePath() + path.mid(1);
    // An empty folder stays empty instead of turning into the current folder.
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    // Menu entries name the installed programs by their whole path.
    return QDir::current().absoluteFilePath(path);
}

void SetScreenCursor(Qt::CursorShape shape)
{
    // Changes the override cursor already in force and never pushes one, so whoever set it still
    // restores it just once. Without a GUI application or an override nothing happens.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(shape));
}

QString InstallLogPath()
{
    const QFileInfo exe(vcl::Application.ExeName());
    // completeBaseName drops only the last suffix: "setup.v2.exe" logs to "setup.v2.log".
    return exe.absolutePath() + u'/' + exe.completeBaseName() + QStringLiteral(".log");
}

TfrmInstall::TfrmInstall(QWidget* parent) : QDialog(parent)
{
    frmInstall = this;
    setObjectName(QStringLiteral("frmInstall"));
    setWindowTitle(QStringLiteral("Install"));
    // A dialog border: a close box and no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(320, 203);
    QFont bold(QStringLiteral("Liberation Sans"));
    bold.setPixelSize(13);
    bold.setBold(true);
    setFont(bold);

    lHeading = new QLabel(this);
    lHeading->setObjectName(QStringLiteral("lHeading"));
    lHeading->setGeometry(20, 20, 280, 53);
    lHeading->setWordWrap(true);
    lHeading->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    GroupBox1 = new QGroupBox(QStringLiteral("Folder:"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(20, 96, 280, 49);
    QFont regular = bold;
    regular.setBold(false);
    GroupBox1->setFont(regular);

    lDest = new QLabel(GroupBox1);
    lDest->setObjectName(QStringLiteral("lDest"));
    lDest->setGeometry(8, 20, 232, 20);
    // Plain text keeps a folder name that looks like markup from being rendered as rich text.
    lDest->setTextFormat(Qt::PlainText);

    spFolder = new QToolButton(GroupBox1);
    spFolder->setObjectName(QStringLiteral("spFolder"));
    spFolder->setGeometry(245, 15, 25, 25);
    spFolder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));

    BitBtnInstall = bitButton(this, QStringLiteral("BitBtnInstall"), QStringLiteral("&Ok"), QStyle::SP_DialogOkButton, 20);
    BitBtnInstall->setDefault(true);
    BitBtnCancel = bitButton(this, QStringLiteral("BitBtnCancel"), QStringLiteral("&Cancel"), QStyle::SP_DialogCancelButton, 115);
    HelpBtn = bitButton(this, QStringLiteral("HelpBtn"), QStringLiteral("&Help"), QStyle::SP_DialogHelpButton, 211);

    ProgMan = new TProgMan(this);
    ProgMan->setObjectName(QStringLiteral("ProgMan"));
    ProgMan->ShowGroup = TActivateType::activateNormalSize;
    // A group command the service did not carry out leaves the menu short: an error of the run.
    ProgMan->OnGroupError = [this](QObject*) {
        groupCommandFailed(QStringLiteral("Could not create the program group ") + ProgMan->programGroup);
    };
    ProgMan->OnItemError = [this](QObject*) {
        groupCommandFailed(QStringLiteral("Could not add a program item to the group ") + ProgMan->programGroup);
    };

    vcl::Connect(spFolder, &QToolButton::clicked, this, &TfrmInstall::spFolderClick);
    vcl::Connect(BitBtnInstall, &QPushButton::clicked, this, &TfrmInstall::BitBtnInstallClick);
    vcl::Connect(BitBtnCancel, &QPushButton::clicked, this, [this] { reject(); });
    vcl::Connect(HelpBtn, &QPushButton::clicked, this, [] { vcl::Application.HelpContext(1); });
    // Cancel and the close at the end of a run both arrive here through finished, so the backdrop
    // goes away in either case.
    vcl::Connect(this, &QDialog::finished, this, &TfrmInstall::FormClose);

    CenterOnScreen(this);

    // Comes last because FormCreate writes to lDest and lHeading, which must exist by then.
    vcl::Guard([this] { FormCreate(); });
}

TfrmInstall::~TfrmInstall()
{
    // The global is cleared only while it still points here; a dialog made later may have taken it
    // over.
    if (frmInstall == this)
        frmInstall = nullptr;
}

QString TfrmInstall::ScriptPath(const QString& source) const
{
    // Depends on IniName, which FormCreate sets before a run can start.
    return source + u'/' + IniName;
}

void TfrmInstall::FormCreate()
{
    IniName = QStringLiteral("Install.ini");
    const vcl::TIniFile ini(vcl::Application.ExeDir() + IniName);
    lDest->setText(ini.ReadString(kDefault, QStringLiteral("DefaultDir"), QStringLiteral("rubbish")));
    const QString name = vcl::cut(ini.ReadString(kDefault, QStringLiteral("Name"), QString()), kTextLength);
    lHeading->setText(vcl::cut(QStringLiteral("This will install ") + name + QStringLiteral(" to your computer."), kTextLength));
    BdeInstalled = false;
}

void TfrmInstall::groupCommandFailed(const QString& text)
{
    // Counts the failure instead of throwing, so DoInstall still reaches its closing message and
    // there reports that errors occurred.
    vcl::MessageDlg(text, vcl::mtError, vcl::mbOK);
    ++ErrorCount;
}

void TfrmInstall::FormClose()
{
    if (frmBack)
        frmBack->close();
}

void TfrmInstall::spFolderClick()
{
    TfrmFolder dialog;
    // A "~" or relative folder stays in the label as it is; BitBtnInstallClick resolves it when
    // the run starts.
    if (dialog.exec() == QDialog::Accepted)
        lDest->setText(dialog.eFolder->text()); // as typed: neither tested nor normalised
}

void TfrmInstall::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        vcl::Guard([] { vcl::Application.HelpContext(1); });
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmInstall::CheckEngine(const QString& source)
{
    // Any key in the IDAPI section counts as an engine already present, and no setup is run.
    if (!win::GetProfileKeys(QStringLiteral("IDAPI")).isEmpty())
        return true;
    QString setup = source + QStringLiteral("/BDE/setup.exe");
    // Repeats until a setup program has been found and run, or the user cancels the folder choice.
    // A chosen folder without setup.exe brings the message and the choice again.
    while (true) {
        if (QFileInfo(setup).isFile()) {
            const unsigned handle = win::WinExec(win::QuoteCommandWord(setup, true), win::SW_SHOWNORMAL);
            // Waits for the setup to end, polling every 20 ms and handling messages meanwhile so
            // that the windows keep responding.
            while (win::GetModuleUsage(handle) != 0) {
                vcl::Application.ProcessMessages();
                QThread::msleep(20);
            }
            // The engine's setup here only records the engine, a step the user never sees: the
            // run goes on without asking about it.
            BdeInstalled = true;
            return true;
        }
        // From here setup holds a folder: the source goes in as the starting point and the user's
        // choice comes out. The program is then expected directly in that folder, not in a BDE
        // folder below it.
        setup = source;
        vcl::MessageDlg(QStringLiteral("Can not find Setup.exe for Borland Database Engine"), vcl::mtInformation, vcl::mbOK);
        if (!vcl::SelectDirectory(setup, {}, 10)) {
            vcl::MessageDlg(QStringLiteral("Installation aborted"), vcl::mtInformation, vcl::mbOK);
            return false;
        }
        setup = RemoveBackslash(setup) + QStringLiteral("/setup.exe");
    }
}

void TfrmInstall::BitBtnInstallClick()
{
    // The run lets messages through: a second press of Ok meanwhile starts nothing.
    if (m_running)
        return;
    m_running = true;
    // A destructor does the closing so that it also happens when the engine check fails or an
    // exception leaves the run. m_running is cleared before the dialog closes.
    struct CloseOnEveryWayOut {
        TfrmInstall* dialog;
        ~CloseOnEveryWayOut()
        {
            dialog->m_running = false;
            vcl::Guard([this] { dialog->close(); });
        }
    } closer{this};
    const QString source = RemoveBackslash(vcl::Application.ExeDir());
    if (CheckEngine(source))
        DoInstall(source, ResolveDestination(lDest->text()));
}

void TfrmInstall::DoInstall(QString source, QString destination)
{
    source = RemoveBackslash(source);
    destination = RemoveBackslash(destination);
    // Starts each run at zero, since the closing message depends on it.
    ErrorCount = 0;
    if (!QFileInfo(ScriptPath(source)).isFile()) {
        vcl::MessageDlg(QStringLiteral("Could not find install.ini"), vcl::mtError, vcl::mbOK);
        return;
    }
    // Tested before the first folder is made, so a damaged script leaves the destination
    // untouched.
    if (const QString damage = scriptDamage(ScriptPath(source)); !damage.isEmpty()) {
        vcl::MessageDlg(damage, vcl::mtError, vcl::mbOK);
        return;
    }
    // Only EInstallError is turned into the abort message. The EConvertError of a malformed file
    // line passes through to the caller, and the closer there still closes the dialog.
    try {
        // Files come before menu entries, so an aborted copy leaves no entries for programs that
        // were not installed.
        CopyGroups(source, destination);
        MakeProgramItems(source, destination);
    } catch (const EInstallError&) {
        vcl::MessageDlg(QStringLiteral("Installation was aborted and the program is not installed properly."),
                        vcl::mtInformation, vcl::mbOK);
        return;
    }
    if (ErrorCount != 0) {
        vcl::MessageDlg(QStringLiteral("Install finished, some errors occured and you may\r\n not be able to run the program."),
                        vcl::mtInformation, vcl::mbOK);
        return;
    }
    // The steps may end short of the maximum: 12 files without a FileCount stop at 12 of 100. A
    // completed run therefore fills the bar itself.
    if (TGauge* g = gauge())
        g->SetProgress(g->MaxValue());
    // The engine needs no restart of the machine, whether or not its setup ran.
    vcl::MessageDlg(QStringLiteral("Install completed."), vcl::mtInformation, vcl::mbOK);
}

void TfrmInstall::CopyGroups(const QString& source, const QString& destination)
{
    QStringList groups, files;
    const vcl::TIniFile ini(ScriptPath(source));
    vcl::TCursorScope hourglass;
    if (TGauge* g = gauge()) {
        g->SetProgress(0);
        // The expected number of files is the full bar, as InstallGroupFiles moves it one step per
        // file; 100 stands in when the script gives no number.
        g->SetMaxValue(fileCount(ini).value_or(100));
    }
    ini.ReadSection(QStringLiteral("Groups"), groups);
    for (const QString& group : groups) {
        // Each key of Groups does double duty: its value is the target folder, and its name is the
        // section that lists the group's files.
        QString folder = ini.ReadString(QStringLiteral("Groups"), group, QString());
        folder = RemoveBackslash(folder);
        ExpandDestDir(folder, destination);
        try {
            ForceDirectories(folder);
        } catch (const vcl::EInOutError& e) {
            // The override cursor is still in force here, so it is changed to an arrow while the
            // message waits for the user.
            SetScreenCursor(Qt::ArrowCursor);
            vcl::ShowMessage(QStringLiteral("Could not create folder ") + folder + e.Message());
            ++ErrorCount;
            // Ends the remaining groups as well; DoInstall catches this and skips the program
            // items.
            throw EInstallError(QStringLiteral("Could not create folder ") + folder);
        }
        ini.ReadSectionValues(group, files);
        InstallGroupFiles(source, folder, files);
        files.clear();
    }
}

void TfrmInstall::InstallGroupFiles(const QString& source, const QString& groupFolder, const QStringList& lines)
{
    for (const QString& line : lines) {
        // An empty line yields a null character, which fails the digit test below like any other
        // bad ending.
        const QChar last = line.isEmpty() ? QChar() : line.back();
        if (last < u'0' || last > u'9')
            throw vcl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(last));
        // The last two characters are a separator and the digit: "README.TXT=1" gives the name
        // "README.TXT" and passes 1 to InstallFile. The separator itself is not checked.
        const QString name = line.chopped(2);
        InstallFile(source, name, groupFolder + u'/' + name, last.unicode() - u'0');
        if (TGauge* g = gauge())
            g->SetProgress(g->Progress() + 1);
        // Lets the gauge repaint between files. It also lets button presses through, which is why
        // BitBtnInstallClick tests m_running.
        vcl::Application.ProcessMessages();
    }
}

void TfrmInstall::MakeProgramItems(const QString& source, const QString& destination)
{
    const vcl::TIniFile ini(ScriptPath(source));
    ProgMan->programGroup = vcl::cut(ini.ReadString(kDefault, QStringLiteral("Name"), QString()), kTextLength);
    // A script without a Name gets no program group, and its ProgramItems are not read.
    if (ProgMan->programGroup.isEmpty())
        return;
    QStringList items;
    ini.ReadSection(QStringLiteral("ProgramItems"), items);
    // The destination is quoted in every command line, so that "%/VORNALIS" names the one
    // installed program whatever the folder holds: blanks, commas, parentheses or quotes.
    const QString inCommandLine = win::QuoteCommandWord(destination, true);
    for (QString& item : items)
        ExpandDestDir(item, inCommandLine);
    ProgMan->SetProgramItems(items);
    // Takes no arguments, so the group name and the items have to be set first. Failures come back
    // through OnGroupError and OnItemError, which add to ErrorCount before DoInstall looks at it.
    ProgMan->CreateItems();
}

} // namespace install
