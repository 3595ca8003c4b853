/*
 * Runs a single DDE request on a local conversation object, which is linked first to the
 * activation topic if wanted and then to the real one.
 */
#include "ddeclint.h"

#include "vcl/dde.h"
#include "vcl/dialogs.h"
#include "vcl/strutils.h"

namespace app {

QString TDdeControl::DdeRequest(const QString& AppPath, const QString& Service, const QString& Topic,
                                const QString& Item, bool Activate)
{
    vcl::TDdeClientConv conv;
    conv.ConnectMode = vcl::TDataMode::ddeManual;
    conv.ServiceApplication = AppPath;
    if (Activate) {
        conv.SetLink(Service, QStringLiteral("WWW_Activate"));
        if (conv.OpenLink()) {
            // The outcome of the activation is ignored: the request below is tried whether or not
            // it worked.
            conv.RequestData(QStringLiteral("0xFFFFFFFF"));
            conv.CloseLink();
        }
    }
    conv.SetLink(Service, Topic);
    if (!conv.OpenLink())
        return QString();
    QString reply;
    // Missing data is reported for the window query alone; other topics just return an empty
    // reply.
    if (const std::optional<QString> data = conv.RequestData(Item))
        reply = vcl::cut(*data, 255);
    else if (Topic == QLatin1String("WWW_GetWindowInfo"))
        vcl::MessageDlg(QStringLiteral("An error occured when getting data from ") + Service, vcl::mtWarning, vcl::mbOK);
    conv.CloseLink();
    return reply;
}

} // namespace app
