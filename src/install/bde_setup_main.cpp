// The database engine's setup program as the distribution ships it in BDE/: SQLite needs no
// setup, so it only records the engine in WIN.INI's IDAPI section, where the installer looks.
#include "win/winini.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    if (!win::WriteProfileString(QStringLiteral("IDAPI"), QStringLiteral("DLLPATH"), folder)
        || !win::WriteProfileString(QStringLiteral("IDAPI"), QStringLiteral("ENGINE"), QStringLiteral("SQLite 3"))) {
        std::fprintf(stderr, "setup: cannot write %s\n", qPrintable(win::WinIniPath()));
        return 1;
    }
    std::printf("Database engine recorded in %s\n", qPrintable(win::WinIniPath()));
    return 0;
}
