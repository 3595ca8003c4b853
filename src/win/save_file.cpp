#include "save_file.h"

#include <QSaveFile>

namespace win {

bool SaveFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile out(path);
    // Unbuffered, a write that the disk or the file-size limit cuts short comes back short here;
    // through the buffer commit() misses the failed last flush and puts the cut file in place.
    if (out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && out.write(bytes) == bytes.size() && out.commit())
        return true;
    if (error)
        *error = out.errorString();
    return false; // an uncommitted file is thrown away with out
}

} // namespace win
