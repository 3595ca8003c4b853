#pragma once
// The program's settings and their ini file: sections "Configuration" and "FTP_History".
#include "vcl/classes.h"

#include <QString>
#include <memory>

namespace app {

struct TConfig {
    QString Name;
    QString email;
    QString Browser;
    QString Ftp;
    QString WorkDir;
    QString RemoteDir;
    bool Trail = true;
    QString BackGround;
    QString BGColor;
    QString Alias = QStringLiteral("Vornalis");
    bool SaveOnGenerate = false;
    // "Count", "File<i>" and "Remote<i>" lines of the transfer history, owned by the record.
    std::unique_ptr<vcl::TStringList> FtpHistory;
};

// Fills config from the ini file; a missing file, section or key gives the defaults.
void ReadConfig(TConfig& config, const QString& iniFile);
// Writes config and its history, drops the history list and reads everything back. A failed
// write raises "Unable to write to <file>" and leaves the record as it was.
void WriteConfig(TConfig& config, const QString& iniFile);
// Drops the first history entry of pageFile (FtpHistoryEntry), moving the last entry into its
// place, and writes the configuration.
void RemoveFtpHistoryEntry(TConfig& config, const QString& iniFile, const QString& pageFile);

// "Count" of the history as a whole number; one that is not a number counts as no entries.
int HistoryCount(const vcl::TStringList& history);

// The number of pageFile's history entry, 0 when it has none; of several, the first or the last.
// An entry holds the path as the file system names it, so that two files whose names differ only
// in case have an entry each. An entry in lower case, as earlier versions stored every path, is
// the page's when no entry holds its exact path and that lower-case path names no other file.
enum class EntryOfSeveral { First, Last };
int FtpHistoryEntry(const vcl::TStringList& history, const QString& pageFile, EntryOfSeveral which);

} // namespace app
