#include "install_paths.h"

namespace install {

QString RemoveBackslash(const QString& path)
{
    return path.endsWith(u'/') ? path.chopped(1) : path;
}

void ExpandDestDir(QString& path, const QString& destination)
{
    if (path.startsWith(u'%'))
        path = destination + path.mid(1);
}

} // namespace install
