#include "page_output.h"

#include "app/output_file.h"
#include "vcl/exceptions.h"

#include <QFileDevice>
#include <QLocale>

#include <cerrno>

namespace pages {

void TChunk::AddLine(std::initializer_list<QByteArrayView> pieces)
{
    for (QByteArrayView p : pieces)
        m_bytes += p;
    m_bytes += "\r\n";
}

void TChunk::WriteTo(QFileDevice& file)
{
    m_bytes += "\r\n";
    WritePageBytes(file, m_bytes);
    m_bytes.clear();
}

void WritePageBytes(QFileDevice& file, const QByteArray& bytes)
{
    // Browsers take the mark as the page's encoding; the page skeleton declares none.
    static const QByteArray bom("\xEF\xBB\xBF");
    errno = 0; // so that a failure below reports its own cause
    if (file.pos() == 0 && !bytes.isEmpty()) {
        if (file.write(bom) != bom.size())
            RaiseIOError(file);
    }
    if (file.write(bytes) != bytes.size())
        RaiseIOError(file);
}

void RaiseIOError(const QFileDevice& file)
{
    const int systemError = errno;
    throw vcl::EInOutError(QStringLiteral("I/O error: ") + app::WriteErrorText(file, systemError), int(file.error()));
}

TPageDate& PageDate()
{
    static TPageDate date;
    return date;
}

QString ShortDate()
{
    const TPageDate& d = PageDate();
    const QDate today = d.Today ? d.Today() : QDate::currentDate();
    if (d.Format.isEmpty())
        return QLocale::system().toString(today, QLocale::ShortFormat);
    return today.toString(d.Format);
}

} // namespace pages
