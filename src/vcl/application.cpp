/*
 * Holds the program-wide state, the title, program path, help file and help window, and the cursor
 * scope. The program path is the root of much of it: ExeDir and the fallback box caption are
 * derived from ExeName, and SetExeName also moves the folder where programs are looked up.
 * HandleException reports through the dialog service, while HelpContext opens the HTML twin of the
 * help file in a window that is made once and reused until ReleaseWindows deletes it.
 */
#include "application.h"

#include "dialogs.h"
#include "exceptions.h"
#include "win/winexec.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

namespace vcl {

namespace {

// The cast gives null both without an application object and with a console-only one; override
// cursors need a QGuiApplication.
bool haveGui()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void TApplication::SetTitle(const QString& title)
{
    m_title = title;
    // Only the name: a display name would be appended to every window caption.
    if (QCoreApplication::instance())
        QCoreApplication::setApplicationName(title);
}

QString TApplication::PlainBoxCaption() const
{
    if (TitleOnBoxes && !m_title.isEmpty())
        return m_title;
    return QFileInfo(ExeName()).fileName();
}

// A path placed by SetExeName wins, then Qt's own; the /proc link serves calls made before the
// application object exists.
QString TApplication::ExeName() const
{
    if (!m_exeName.isEmpty())
        return m_exeName;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

void TApplication::SetExeName(const QString& path)
{
    // Made absolute at once, so a later change of the working directory doesn't move it. An empty
    // path drops the override.
    m_exeName = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    // Programs are looked up beside the running program first.
    win::SetModuleFolder(m_exeName.isEmpty() ? QString() : QFileInfo(m_exeName).absolutePath());
}

QString TApplication::ExeDir() const
{
    return QFileInfo(ExeName()).absolutePath() + u'/';
}

QString TApplication::HelpHtmlFile() const
{
    if (HelpFile.isEmpty())
        return QString();
    const QFileInfo hlp(HelpFile);
    // Only the last suffix is replaced: "/opt/app/my.tool.HLP" gives "/opt/app/my.tool.html".
    return hlp.absolutePath() + u'/' + hlp.completeBaseName() + QStringLiteral(".html");
}

bool TApplication::HelpContext(int context)
{
    if (HelpFile.isEmpty())
        return false;
    const QString html = HelpHtmlFile();
    if (!QFileInfo(html).isFile())
        throw EInOutError(QStringLiteral("Cannot open help file %1").arg(html), 2);
    // Closing the window only hides it, so the same one is shown again. Once deleted, the QPointer
    // is null and a new one is made.
    if (!m_help) {
        m_help = new QTextBrowser;
        m_help->setObjectName(QStringLiteral("HelpWindow"));
        m_help->setAttribute(Qt::WA_QuitOnClose, false); // help never keeps the program running
        m_help->setOpenExternalLinks(true);
        m_help->resize(640, 480);
    }
    m_help->setWindowTitle(m_title.isEmpty() ? QStringLiteral("Help") : m_title + QStringLiteral(" Help"));
    m_help->show();
    QUrl url = QUrl::fromLocalFile(html);
    url.setFragment(QStringLiteral("context-%1").arg(context));
    m_help->setSource(url);
    m_help->raise();
    m_help->activateWindow();
    return true;
}

QTextBrowser* TApplication::HelpWindow() const
{
    return m_help;
}

void TApplication::HandleException(const std::exception& e)
{
    if (dynamic_cast<const EAbort*>(&e))
        return;
    const auto* own = dynamic_cast<const Exception*>(&e);
    const QString msg = own ? own->Message() : QString::fromUtf8(e.what());
    try {
        dialogs().MessageDlg(msg, mtError, mbOK);
    } catch (...) {
        // Nothing more can be shown; the loop goes on.
    }
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void TApplication::Terminate()
{
    m_terminated = true;
    // Posted, so that a message loop started afterwards ends at once too.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TApplication::ReleaseWindows()
{
    // The QPointer turns null here, so a second call does nothing.
    delete m_help;
}

TCursorScope::TCursorScope(Qt::CursorShape shape)
{
    if (haveGui()) {
        QGuiApplication::setOverrideCursor(QCursor(shape));
        // Remembers that a cursor was pushed, so the destructor pops exactly that one from Qt's
        // stack.
        m_set = true;
    }
}

TCursorScope::~TCursorScope()
{
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace vcl
