// Preview of the current page in the browser.
#include "main_window.h"

#include "ddeclint.h"
#include "preview.h"
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "tool_windows.h"
#include "vcl/dialogs.h"
#include "vcl/guard.h"
#include "vcl/strutils.h"
#include "win/winexec.h"

#include <QAction>
#include <QFileInfo>
#include <QPushButton>
#include <QToolButton>

namespace app {

namespace {

bool isFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool hasDrive(const QString& path)
{
    return path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter();
}

int tagOf(const QObject* sender)
{
    return sender ? sender->property("Tag").toInt() : 0;
}

} // namespace

QString FileNamePart(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

QString LowerFileName(const QString& path)
{
    return FileNamePart(path).toLower();
}

TBrowserKind BrowserKind(const QString& browserPath)
{
    const QString name = LowerFileName(browserPath);
    if (name == QLatin1String("netscape.exe"))
        return brNetscape;
    if (name == QLatin1String("iexplore.exe"))
        return brIexplore;
    if (name == QLatin1String("mosaic.exe"))
        return brMosaic;
    return brCommandLine;
}

QString BrowserService(TBrowserKind kind)
{
    switch (kind) {
    case brNetscape:
        return QStringLiteral("Netscape");
    case brIexplore:
        return QStringLiteral("Iexplore");
    case brMosaic:
        return QStringLiteral("Mosaic");
    default:
        return QString();
    }
}

QString BrowserUrlText(TBrowserKind kind, const QString& path)
{
    // The URL stands in double quotes in the browser's item: a quote of a file name is written
    // as a URL writes one, so it cannot end the URL early.
    QString pageFile = path;
    pageFile.replace(u'"', QStringLiteral("%22"));
    // A path without a drive letter never takes a third slash before its own.
    const QString fileSlashes =
        pageFile.startsWith(u'/') ? QStringLiteral("file://") : QStringLiteral("file:///");
    switch (kind) {
    case brNetscape: {
        QString text = u'"' + fileSlashes + pageFile;
        if (hasDrive(pageFile))
            text[10] = u'|';
        return text.replace(u'\\', u'/');
    }
    case brIexplore:
        return QStringLiteral("\"file:") + pageFile;
    case brMosaic:
        return u'"' + fileSlashes + pageFile;
    default:
        return path;
    }
}

QString CommandWord(const QString& word)
{
    return win::QuoteCommandWord(word);
}

void TfrmMain::CreatePreviewTools()
{
    for (QToolButton* b : {sbPreview, sbNetscape, sbIexplore, sbMosaic})
        vcl::Connect(b, &QToolButton::clicked, this, [this, b] { sbPreviewClick(b); });
    vcl::Connect(Preview1, &QAction::triggered, this, [this] { Preview1Click(Preview1); });
    vcl::Connect(sbFtp, &QToolButton::clicked, this, [this] { sbFtpClick(); });
    vcl::Connect(Ftp1, &QAction::triggered, this, [this] { sbFtpClick(); });
}

QToolButton* TfrmMain::VisiblePreviewButton() const
{
    for (QToolButton* b : {sbNetscape, sbIexplore, sbMosaic})
        if (!b->isHidden())
            return b;
    return sbPreview;
}

QString TfrmMain::CurrentPageFile() const
{
    if (!qrySide->Active() || qrySide->IsEmpty())
        return QString();
    return qrySide->FieldByName(QStringLiteral("File name"))->AsString();
}

void TfrmMain::initPreviewBtn(QObject* Sender)
{
    // The preferences dialog calls with its OK button (a push button): the buttons stay where
    // they are then.
    if (!qobject_cast<QPushButton*>(Sender)) {
        for (QToolButton* b : {sbNetscape, sbIexplore, sbMosaic})
            b->move(sbPreview->pos());
    }
    const TBrowserKind kind = BrowserKind(Config.Browser);
    QToolButton* const buttons[] = {sbPreview, sbNetscape, sbIexplore, sbMosaic};
    for (int i = 0; i < 4; ++i)
        buttons[i]->setVisible(i == int(kind));

    const int pageKind = (qrySide->Active() && !qrySide->IsEmpty())
                             ? qrySide->FieldByName(QStringLiteral("Edit"))->AsInteger()
                             : int(pkNew);
    const bool preview = isFile(Config.Browser) && pageKind != pkNew;
    buttons[kind]->setEnabled(preview);
    Preview1->setEnabled(preview);
    const bool transfer = isFile(Config.Ftp) && pageKind != pkNew;
    sbFtp->setEnabled(transfer);
    Ftp1->setEnabled(transfer);
}

void TfrmMain::Preview1Click(QObject* Sender)
{
    QToolButton* const buttons[] = {sbPreview, sbNetscape, sbIexplore, sbMosaic};
    for (int i = 0; i < 4; ++i)
        if (!buttons[i]->isHidden())
            Sender->setProperty("Tag", i);
    sbPreviewClick(Sender);
}

void TfrmMain::sbPreviewClick(QObject* Sender)
{
    tblSide->CheckBrowseMode();
    if (!ftpChkFiles(QStringLiteral("browser"), Config.Browser))
        return;
    // The program path is one word even when it holds a blank: it names an existing file.
    QString start = CommandWord(Config.Browser);
    const QString pageFile = CurrentPageFile();
    const int tag = tagOf(Sender);
    const auto kind = TBrowserKind(tag & 0xFFFF);
    // A browser in another process does not share this program's current folder, and a relative
    // name such as "-x.htm" would reach it as an option: the page goes over as an absolute path.
    const QString file = (hasDrive(pageFile) || pageFile.startsWith(u'/')) ? pageFile : QFileInfo(pageFile).absoluteFilePath();
    if (kind == brCommandLine) {
        // The page file stays one word even when its path holds a blank, and whole: a cut
        // line would name another file.
        win::WinExec(start + u' ' + CommandWord(file), win::SW_SHOWNORMAL);
        return;
    }
    QString url = BrowserUrlText(kind, file);
    if (kind == brMosaic)
        start += QStringLiteral(" -nosplash");
    if (tag > 0) {
        TDdeControl control(this);
        // Sent whole: a request cut at 255 characters would lose its closing quote and name
        // another file.
        control.DdeRequest(start, BrowserService(kind), QStringLiteral("WWW_OpenURL"),
                           url + QStringLiteral("\",,-1,1,,,"), true);
    }
}

bool TfrmMain::ftpChkFiles(const QString& Kind, const QString& ProgramPath)
{
    const QString name = LowerFileName(ProgramPath);
    bool found = false;
    if (Kind == QLatin1String("browser"))
        found = isFile(Config.Browser);
    else if (Kind == QLatin1String("Ws_Ftp"))
        found = isFile(Config.Ftp) && (name == QLatin1String("ws_ftp.exe") || name == QLatin1String("ws_ftp32.exe"));
    if (!found) {
        vcl::ShowMessage(QStringLiteral("Hmm... I cannot find ") + Kind + QStringLiteral(": ") + name);
        return false;
    }
    const QString pageFile = CurrentPageFile();
    if (isFile(pageFile))
        return true;
    vcl::ShowMessage(QStringLiteral("Bummer! Cannot find: ") + pageFile);
    return false;
}

} // namespace app
