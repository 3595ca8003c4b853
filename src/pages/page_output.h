#pragma once
// How every generated page is written: output chunks of whole lines, CR LF line ends, one extra
// line end after each chunk, nothing escaped, UTF-8 after a byte-order mark.
#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <functional>
#include <initializer_list>

class QFileDevice;

namespace pages {

inline const QString CRLF = QStringLiteral("\r\n");

// One output chunk. The buffer grows as texts come, so a category with very many links is still
// written whole with one write, byte for byte as a fixed buffer large enough would have held it.
class TChunk {
public:
    TChunk() { m_bytes.reserve(60000); }

    // Texts and lines are appended whole, however long: a cut line would lose the end of its
    // markup and run into the next one.
    void Add(const QString& text) { m_bytes += text.toUtf8(); }
    // Appends text + CR LF.
    void AddLine(const QString& text) { Add(text + CRLF); }
    // Appends an ordinary line of a free page.
    void AddText(const QString& text) { Add(text); }
    // Appends the UTF-8 pieces + CR LF.
    void AddLine(std::initializer_list<QByteArrayView> pieces);
    // Appends bytes made by another chunk.
    void AddBytes(QByteArrayView bytes) { m_bytes += bytes; }

    bool IsEmpty() const { return m_bytes.isEmpty(); }
    qsizetype Size() const { return m_bytes.size(); }
    // Drops what was appended after a size taken earlier.
    void Truncate(qsizetype size) { m_bytes.truncate(size); }
    void Clear() { m_bytes.clear(); }
    const QByteArray& Bytes() const { return m_bytes; }

    // Writes the chunk and one more CR LF, then empties it. A page file's first write puts the
    // byte-order mark in front. Raises EInOutError when the file refuses the bytes.
    void WriteTo(QFileDevice& file);

private:
    QByteArray m_bytes;
};

// Writes bytes to a page file, the byte-order mark first when the file is still empty; raises
// EInOutError on a failed write.
void WritePageBytes(QFileDevice& file, const QByteArray& bytes);
// Raises EInOutError with the file's last error.
[[noreturn]] void RaiseIOError(const QFileDevice& file);

// Where the date of generation comes from. Today gives the day (the clock's by default); Format
// is a QDate format. The program leaves Format empty, which means the system locale's short date
// format, as the user has set it for the desktop; tests fix both.
struct TPageDate {
    std::function<QDate()> Today;
    QString Format;
};
TPageDate& PageDate();

// Today's date in the short date format, whole.
QString ShortDate();

} // namespace pages
