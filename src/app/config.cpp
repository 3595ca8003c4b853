#include "config.h"

#include "vcl/inifiles.h"

#include <QFile>

#include <algorithm>
#include <utility>

#include <sys/stat.h>

namespace app {

namespace {
const QString kConfiguration = QStringLiteral("Configuration");
const QString kHistory = QStringLiteral("FTP_History");
const QString kCount = QStringLiteral("Count");

// True when path names an existing file that is not the file pageFile names.
bool namesAnotherFile(const QString& path, const QString& pageFile)
{
    struct stat other {}, own {};
    if (::stat(QFile::encodeName(path).constData(), &other) != 0)
        return false;
    return ::stat(QFile::encodeName(pageFile).constData(), &own) != 0 || own.st_dev != other.st_dev
           || own.st_ino != other.st_ino;
}
} // namespace

int HistoryCount(const vcl::TStringList& history)
{
    // A Count that is not a whole number is read as 0: the history then holds no entries, and the
    // next write stores "Count" as found with no entries behind it.
    bool ok = false;
    // A Count of 500 in a list of 5 lines gives 5, and a Count of -2 gives 0. Blanks around the
    // number are trimmed first.
    const int n = history.Values(kCount).trimmed().toInt(&ok);
    // Each entry takes lines of the list, so a larger Count (a hand-edited file) names entries
    // that are not there; bounding it keeps the loops over the entries short.
    return ok ? std::clamp(n, 0, history.Count()) : 0;
}

int FtpHistoryEntry(const vcl::TStringList& history, const QString& pageFile, EntryOfSeveral which)
{
    const int n = HistoryCount(history);
    auto find = [&](const QString& file) {
        int match = 0;
        for (int i = 1; i <= n; ++i) {
            if (history.Values(QStringLiteral("File") + QString::number(i)) == file) {
                match = i;
                if (which == EntryOfSeveral::First)
                    break;
            }
        }
        return match;
    };
    if (const int exact = find(pageFile))
        return exact;
    const QString lower = pageFile.toLower();
    if (lower == pageFile || namesAnotherFile(lower, pageFile))
        return 0;
    return find(lower);
}

void ReadConfig(TConfig& config, const QString& iniFile)
{
    vcl::TIniFile ini(iniFile);
    config.Name = ini.ReadString(kConfiguration, QStringLiteral("Name"), QString());
    config.email = ini.ReadString(kConfiguration, QStringLiteral("email"), QString());
    config.Browser = ini.ReadString(kConfiguration, QStringLiteral("Browser"), QString());
    config.Ftp = ini.ReadString(kConfiguration, QStringLiteral("ftp"), QString());
    config.WorkDir = ini.ReadString(kConfiguration, QStringLiteral("WorkDir"), QString());
    config.RemoteDir = ini.ReadString(kConfiguration, QStringLiteral("RemoteDir"), QString());
    config.Trail = ini.ReadBool(kConfiguration, QStringLiteral("Trail"), true);
    config.BackGround = ini.ReadString(kConfiguration, QStringLiteral("BackGround"), QString());
    config.BGColor = ini.ReadString(kConfiguration, QStringLiteral("BGColor"), QString());
    // Trail, Alias and SaveOnGenerate fall back to the same values that TConfig starts with, so a
    // changed default belongs in both places.
    config.Alias = ini.ReadString(kConfiguration, QStringLiteral("Alias"), QStringLiteral("Vornalis"));
    config.SaveOnGenerate = ini.ReadBool(kConfiguration, QStringLiteral("SaveOnGenerate"), false);

    // The list is filled before it replaces config.FtpHistory, so an exception while the section
    // is read leaves the earlier list in place.
    auto history = std::make_unique<vcl::TStringList>();
    QStringList keys;
    ini.ReadSection(kHistory, keys);
    for (const QString& key : keys) {
        const QString value = ini.ReadString(kHistory, key, QString());
        if (!value.isEmpty())
            history->Add(key + QLatin1Char('=') + value);
    }
    config.FtpHistory = std::move(history);
}

void WriteConfig(TConfig& config, const QString& iniFile)
{
    // The record holds no list before its first ReadConfig or after the main window's FormClose
    // has released it; it is then written as an empty history.
    if (!config.FtpHistory)
        config.FtpHistory = std::make_unique<vcl::TStringList>();
    // This reference ends with the reset below, so nothing after the block may use it.
    vcl::TStringList& history = *config.FtpHistory;
    {
        vcl::TIniFile ini(iniFile);
        ini.WriteString(kConfiguration, QStringLiteral("Name"), config.Name);
        ini.WriteString(kConfiguration, QStringLiteral("Email"), config.email);
        ini.WriteString(kConfiguration, QStringLiteral("Browser"), config.Browser);
        ini.WriteString(kConfiguration, QStringLiteral("Ftp"), config.Ftp);
        ini.WriteString(kConfiguration, QStringLiteral("WorkDir"), config.WorkDir);
        ini.WriteString(kConfiguration, QStringLiteral("RemoteDir"), config.RemoteDir);
        ini.WriteString(kConfiguration, QStringLiteral("BackGround"), config.BackGround);
        ini.WriteString(kConfiguration, QStringLiteral("BGColor"), config.BGColor);
        ini.WriteString(kConfiguration, QStringLiteral("Alias"), config.Alias);
        ini.WriteBool(kConfiguration, QStringLiteral("Trail"), config.Trail);
        ini.WriteBool(kConfiguration, QStringLiteral("SaveOnGenerate"), config.SaveOnGenerate);

        // Without the erase, a history that shrinks from 3 entries to 2 would leave File3 and
        // Remote3 in the file, and ReadConfig would load them again.
        ini.EraseSection(kHistory);
        if (history.Values(kCount).isEmpty())
            history.SetValues(kCount, QStringLiteral("0"));
        ini.WriteString(kHistory, kCount, history.Values(kCount));
        const int n = HistoryCount(history);
        // Lines in the list beyond Count are left out here, which is how the leftovers of a
        // removed entry disappear.
        for (int i = 1; i <= n; ++i) {
            const QString file = QStringLiteral("File") + QString::number(i);
            const QString remote = QStringLiteral("Remote") + QString::number(i);
            ini.WriteString(kHistory, file, history.Values(file));
            ini.WriteString(kHistory, remote, history.Values(remote));
        }
    }
    config.FtpHistory.reset();
    ReadConfig(config, iniFile);
}

void RemoveFtpHistoryEntry(TConfig& config, const QString& iniFile, const QString& pageFile)
{
    if (!config.FtpHistory)
        config.FtpHistory = std::make_unique<vcl::TStringList>();
    // The entry is dropped from a copy: a file that cannot be written keeps the entry of the
    // page, which then stays, in the record as in the file.
    auto changed = std::make_unique<vcl::TStringList>(*config.FtpHistory);
    vcl::TStringList& history = *changed;
    const int n = HistoryCount(history);
    if (const int i = FtpHistoryEntry(history, pageFile, EntryOfSeveral::First)) {
        const QString last = QString::number(n);
        history.SetValues(QStringLiteral("File") + QString::number(i), history.Values(QStringLiteral("File") + last));
        history.SetValues(QStringLiteral("Remote") + QString::number(i), history.Values(QStringLiteral("Remote") + last));
        history.SetValues(kCount, QString::number(n - 1));
    }
    std::unique_ptr<vcl::TStringList> saved = std::exchange(config.FtpHistory, std::move(changed));
    try {
        WriteConfig(config, iniFile);
    } catch (...) {
        config.FtpHistory = std::move(saved);
        throw;
    }
}

} // namespace app
