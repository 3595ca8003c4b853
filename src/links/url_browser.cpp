// The Url Manager's browser commands: the browser button, opening the current URL in the
// browser, and taking the address and title of the browser's current window.
#include "url_manager.h"

#include "app/ddeclint.h"
#include "app/main_window.h"
#include "app/preview.h"
#include "db/field.h"
#include "db/table.h"
#include "dbctrls/dbedit.h"
#include "vcl/dialogs.h"
#include "vcl/strutils.h"
#include "win/winexec.h"

#include <QAction>
#include <QFileInfo>
#include <QToolButton>

namespace links {

namespace {

QString serviceOf(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("Netscape");
    case 2:
        return QStringLiteral("Iexplore");
    case 3:
        return QStringLiteral("Mosaic");
    default:
        return QString();
    }
}

} // namespace

QString AddressFromWindowInfo(const QString& reply)
{
    const int first = reply.indexOf(u'"');
    const int end = reply.indexOf(QStringLiteral("\","));
    if (end < 0 || end <= first)
        return QString();
    return vcl::cut(reply.mid(first + 1, end - first - 1), 255);
}

QString NameFromWindowInfo(const QString& reply, const QString& service)
{
    if (service == QStringLiteral("Netscape")) {
        const int start = reply.indexOf(u'[') + 1;
        return vcl::cut(reply.mid(start, std::max(0, int(reply.size()) - 2 - start)), 255);
    }
    QString s = reply;
    const int quote = s.indexOf(u'"');
    if (quote >= 0)
        s.remove(quote, 1);
    const int at = s.indexOf(QStringLiteral("\",\""));
    // Left open: without the separator between address and title there is no name; storing
    // the URL then gives it its address as name.
    if (at < 0)
        return QString();
    s.remove(at, 3);
    const int end = s.indexOf(u'"', at);
    return vcl::cut(s.mid(at, end < 0 ? -1 : end - at), 255);
}

void TfrmUrl::initPreviewBtn()
{
    const app::TfrmMain* main = app::frmMain;
    if (main) {
        sbPreview->setVisible(!main->sbPreview->isHidden());
        sbNetscape->setVisible(!main->sbNetscape->isHidden());
        sbIexplore->setVisible(!main->sbIexplore->isHidden());
        sbMosaic->setVisible(!main->sbMosaic->isHidden());
    }
    for (QToolButton* b : {sbNetscape, sbIexplore, sbMosaic})
        b->move(sbPreview->pos());
    const QString browser = BrowserPath();
    if (!browser.isEmpty() && QFileInfo(browser).isFile()) {
        if (!sbNetscape->isHidden())
            OpenwithNetscape1->setProperty("Tag", 1);
        else if (!sbIexplore->isHidden())
            OpenwithNetscape1->setProperty("Tag", 2);
        else if (!sbMosaic->isHidden())
            OpenwithNetscape1->setProperty("Tag", 3);
    } else {
        for (QToolButton* b : {sbPreview, sbNetscape, sbMosaic, sbIexplore})
            b->setEnabled(false);
        OpenwithNetscape1->setEnabled(false);
    }
    const int tag = OpenwithNetscape1->property("Tag").toInt();
    spGetUrl->setEnabled(tag == 1 || tag == 2);
    Getfrombrowser1->setEnabled(spGetUrl->isEnabled());
}

void TfrmUrl::sbPreviewClick(QObject* Sender)
{
    if (tblCurUrl->State() == db::dsEdit || tblCurUrl->State() == db::dsInsert)
        tblCurUrl->Post(); // a refusal ends the command
    const int kind = Sender ? Sender->property("Tag").toInt() : 0;
    const QString url = tblCurUrl->FieldByName(QStringLiteral("Url"))->AsString();
    const QString browser = BrowserPath();
    // A double quote in the address is written as a URL writes one: on the command line it
    // cannot end the word, in the DDE item it cannot end the quoted address early.
    QString address = url;
    address.replace(u'"', QStringLiteral("%22"));
    if (kind == 0) {
        // The browser would read an address that starts with "-" as one of its options.
        if (url.startsWith(u'-')) {
            vcl::MessageDlg(QStringLiteral("The address \"%1\" starts with \"-\", which the browser would take as an "
                                           "option: it is not opened.").arg(url),
                            vcl::mtError, vcl::mbOK);
            return;
        }
        // The address goes to the browser as one word: blanks in it cannot add arguments. The
        // program is one word too, and the line is started whole, as the main window starts
        // it: a cut line would open another address.
        win::WinExec(app::CommandWord(browser) + u' ' + app::CommandWord(address), win::SW_SHOWNORMAL);
        return;
    }
    const QString service = serviceOf(kind);
    if (service.isEmpty())
        return;
    // One request, by a component of this window made for it alone. The item is sent whole:
    // cut, a long address would lose its end and its closing quote.
    app::TDdeControl dde(this);
    dde.DdeRequest(browser, service, QStringLiteral("WWW_OpenURL"), u'"' + address + QStringLiteral("\",,-1,1,,,"), true);
}

void TfrmUrl::spGetUrlClick()
{
    QString service;
    if (!sbNetscape->isHidden())
        service = serviceOf(1);
    else if (!sbIexplore->isHidden())
        service = serviceOf(2);
    else if (!sbMosaic->isHidden())
        service = serviceOf(3);
    if (service.isEmpty())
        return;
    QString reply;
    {
        app::TDdeControl dde(this);
        reply = dde.DdeRequest(BrowserPath(), service, QStringLiteral("WWW_GetWindowInfo"),
                               QStringLiteral("0xFFFFFFFF"), false);
    }
    if (reply.isEmpty())
        return;
    speedNewClick();
    tblCurUrl->FieldByName(QStringLiteral("Url"))->SetAsString(AddressFromWindowInfo(reply));
    tblCurUrl->FieldByName(QStringLiteral("Navn"))->SetAsString(NameFromWindowInfo(reply, service));
    dbEName->setFocus(Qt::OtherFocusReason);
}

} // namespace links
