/*
 * Collects a page's bytes in a growing buffer and passes them to its file in large writes. The
 * buffer holds the finished chunks first, up to m_finished, and the chunk in progress behind them;
 * WriteTo moves that border and writes once enough is finished. WriteThrough wraps the writing of
 * a page, so that finished chunks are offered to the file and the buffer ends up empty even on
 * failure.
 */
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

namespace {

// Finished chunks are held until they make at least this many bytes.
constexpr qsizetype kWriteSize = qsizetype(1) << 20;

} // namespace

char* TChunk::Extend(qsizetype size)
{
    const qsizetype at = m_bytes.size();
    // Doubling the room keeps many small extensions from copying the buffer each time. The
    // returned pointer holds until the next append, which may move the bytes.
    if (at + size > m_bytes.capacity())
        m_bytes.reserve(std::max(at + size, 2 * m_bytes.capacity()));
    m_bytes.resize(at + size);
    return m_bytes.data() + at;
}

void TChunk::EndChunk()
{
    m_bytes += "\r\n";
    m_finished = m_bytes.size();
}

void TChunk::AddChunks(const TChunk& other)
{
    m_bytes += QByteArrayView(other.m_bytes).first(other.m_finished);
    // Bytes this chunk had in progress count as finished from here on too.
    m_finished = m_bytes.size();
}

void TChunk::WriteTo(QFileDevice& file)
{
    EndChunk();
    if (m_finished >= kWriteSize)
        WriteFinished(file);
}

void TChunk::WriteFinished(QFileDevice& file)
{
    if (m_finished == 0)
        return;
    if (m_finished == m_bytes.size()) {
        WritePageBytes(file, m_bytes);
        Clear();
    } else {
        WritePageBytes(file, QByteArrayView(m_bytes).first(m_finished));
        // The chunk in progress moves to the front and stays held.
        m_bytes.remove(0, m_finished);
    }
    m_finished = 0;
}

void WriteThrough(QFileDevice& file, TChunk& chunk, const std::function<void(TChunk&)>& write)
{
    chunk.Clear();
    try {
        write(chunk);
    } catch (...) {
        try {
            chunk.WriteFinished(file);
        } catch (...) {
            // The first failure is the one to report.
        }
        chunk.Clear();
        throw;
    }
    try {
        chunk.WriteFinished(file);
    } catch (...) {
        chunk.Clear();
        throw;
    }
    chunk.Clear();
}

void WritePageBytes(QFileDevice& file, QByteArrayView bytes)
{
    // Browsers take the mark as the page's encoding; the page skeleton declares none.
    static const QByteArray bom("\xEF\xBB\xBF");
    errno = 0; // so that a failure below reports its own cause
    // Position 0 marks the first write; with no bytes to write the file stays empty, without a
    // mark.
    if (file.pos() == 0 && !bytes.isEmpty()) {
        if (file.write(bom) != bom.size())
            RaiseIOError(file);
    }
    if (file.write(bytes.data(), bytes.size()) != bytes.size())
        RaiseIOError(file);
}

void RaiseIOError(const QFileDevice& file)
{
    // Read first, since later calls may change errno.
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
