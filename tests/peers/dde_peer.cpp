// A second process for the DDE tests.
//   dde_peer serve <service> <log> [words...]   serves every topic, logs what it is asked, and
//                                                ends a second after its last conversation
//                                                closed, unless a new one opened meanwhile;
//                                                prints "listening" once it takes connections
//   dde_peer request <service> <topic> <item>    prints the reply; exit 1 when none came
//   dde_peer execute <service> <topic> <command> exit 1 when the command was not handed over
#include "vcl/dde.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

QString escaped(QString s)
{
    return s.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
}

void log(const QString& file, const QString& line)
{
    QFile f(file);
    if (f.open(QIODevice::Append))
        f.write((escaped(line) + u'\n').toUtf8());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const QString mode = args[1];
    if (mode == QLatin1String("serve")) {
        const QString logFile = args[3];
        log(logFile, QStringLiteral("started ") + args.mid(4).join(u' '));
        vcl::DdeServer server(args[2]);
        server.OnRequest = [&](const QString& topic, const QString& item) -> std::optional<QString> {
            log(logFile, QStringLiteral("request %1 %2").arg(topic, item));
            return QStringLiteral("reply:") + item;
        };
        server.OnExecute = [&](const QString& topic, const QString& command) {
            log(logFile, QStringLiteral("execute %1 %2").arg(topic, command));
            return true;
        };
        QTimer linger;
        linger.setSingleShot(true);
        QObject::connect(&linger, &QTimer::timeout, &app, [&] {
            if (server.ConversationCount() == 0)
                app.quit();
        });
        QObject::connect(&server, &vcl::DdeServer::LastConversationClosed, &app, [&] { linger.start(1000); });
        if (!server.Start()) {
            std::fprintf(stderr, "%s\n", qPrintable(server.ErrorString()));
            return 1;
        }
        // The socket file appears before the server listens on it: a test waits for this line.
        std::printf("listening\n");
        std::fflush(stdout);
        QTimer::singleShot(30000, &app, &QCoreApplication::quit); // never outlives a test
        return app.exec();
    }
    if (args.size() < 5)
        return 2;
    vcl::TDdeClientConv conv;
    conv.ConnectMode = vcl::TDataMode::ddeManual;
    conv.StartWaitMs = 0;
    if (!conv.SetLink(args[2], args[3]) || !conv.OpenLink())
        return 1;
    if (mode == QLatin1String("request")) {
        const auto reply = conv.RequestData(args[4]);
        if (!reply)
            return 1;
        std::printf("%s\n", qPrintable(*reply));
        return 0;
    }
    if (mode == QLatin1String("execute"))
        return conv.ExecuteMacro(args[4], false) ? 0 : 1;
    return 2;
}
