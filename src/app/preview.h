#pragma once
// The browser kinds of the preview buttons and the texts a preview hands to a browser.
#include <QString>

namespace app {

// Held in the "Tag" property of the preview buttons and of every other preview command.
enum TBrowserKind { brCommandLine = 0, brNetscape = 1, brIexplore = 2, brMosaic = 3 };

// The file name part of a path: after the last "/" or "\" (paths from older ini files).
QString FileNamePart(const QString& path);
// The same in lower case.
QString LowerFileName(const QString& path);

// The kind the configured browser program's file name selects.
TBrowserKind BrowserKind(const QString& browserPath);

// The DDE service of a kind; empty for brCommandLine.
QString BrowserService(TBrowserKind kind);

// The URL text a DDE browser is given for the page file: a double quote, then the file URL.
// Netscape: a path with a drive letter gets "file:///" with its drive colon as "|"; an absolute
// path "file://" + path; every "\" becomes "/". Internet Explorer: "file:" + the path unchanged.
// Mosaic: "file:///" + the path, or "file://" + an absolute path. A double quote of the path is
// written "%22" in each.
QString BrowserUrlText(TBrowserKind kind, const QString& path);

// A word of a command line that arrives as it is: quoted when it holds a blank or a double quote.
QString CommandWord(const QString& word);

} // namespace app
