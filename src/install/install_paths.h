#pragma once
// What the run and the file installation share: the error that abandons a run and the two path
// helpers of the script.
#include "vcl/exceptions.h"

#include <QString>

namespace install {

// Abandons an installation run; caught only by the run, which shows a fixed text of its own.
class EInstallError : public vcl::Exception {
    using vcl::Exception::Exception;
};

// Names and headings of the script are at most this long; paths are used whole, since a path cut
// short names another file.
inline constexpr int kTextLength = 255;

// Removes one trailing "/" (the folder separator here), if any.
QString RemoveBackslash(const QString& path);

// A "%" as the path's very first character stands for the destination folder. Nothing else
// changes.
void ExpandDestDir(QString& path, const QString& destination);

} // namespace install
