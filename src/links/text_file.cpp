#include "text_file.h"

#include "app/output_file.h"
#include "vcl/exceptions.h"

#include <cerrno>

namespace links {

TTextFile::TTextFile(const QString& path) : m_file(path) {}

TTextFile::~TTextFile()
{
    m_file.close();
}

void TTextFile::fail(int systemError)
{
    throw vcl::EInOutError(QStringLiteral("Cannot write to file %1: %2").arg(m_file.fileName(), app::WriteErrorText(m_file, systemError)),
                           int(m_file.error()));
}

void TTextFile::Create()
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw vcl::EInOutError(QStringLiteral("Cannot create file %1").arg(m_file.fileName()), int(m_file.error()));
}

void TTextFile::Write(QByteArrayView bytes)
{
    errno = 0; // so that a failure reports its own cause
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size())
        fail(errno);
}

void TTextFile::WriteLine(const QString& line)
{
    QByteArray bytes = line.toUtf8();
    bytes += "\r\n";
    Write(bytes);
}

void TTextFile::Flush()
{
    errno = 0;
    if (m_file.isOpen() && !m_file.flush())
        fail(errno);
}

void TTextFile::CloseAt(qint64 size) noexcept
{
    m_file.close(); // may fail to write its rest: that rest is dropped anyway
    QFile::resize(m_file.fileName(), size);
}

void TTextFile::Close()
{
    if (!m_file.isOpen())
        return;
    Flush();
    errno = 0;
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        fail(errno);
}

} // namespace links
