#pragma once
// How every generated page is written: output chunks of whole lines, CR LF line ends, one extra
// line end after each chunk, nothing escaped, UTF-8 after a byte-order mark.
#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <algorithm>
#include <functional>
#include <initializer_list>

class QFileDevice;

namespace pages {

inline const QString CRLF = QStringLiteral("\r\n");

// The output chunks of a page, one after another. The buffer grows as texts come, so a category
// with very many links is still written whole, byte for byte as a fixed buffer large enough would
// have held it. Finished chunks are kept until they make a large write, so a page goes to its
// file in few writes; WriteThrough writes what is left.
class TChunk {
public:
    TChunk() { m_bytes.reserve(60000); }

    // Texts and lines are appended whole, however long: a cut line would lose the end of its
    // markup and run into the next one.
    void Add(const QString& text) { m_bytes += text.toUtf8(); }
    // Appends text + CR LF.
    void AddLine(const QString& text) { Add(text + CRLF); }
    // Appends the UTF-8 pieces + CR LF.
    void AddLine(std::initializer_list<QByteArrayView> pieces);
    // Room for size more bytes at the end, for the caller to fill.
    char* Extend(qsizetype size);

    // All bytes held; a size taken before appending lets Truncate drop what came after it.
    qsizetype Size() const { return m_bytes.size(); }
    // Drops what was appended after a size taken earlier, within the chunk in progress.
    void Truncate(qsizetype size) { m_bytes.truncate(std::max(size, m_finished)); }
    // All bytes held, the finished chunks first.
    const QByteArray& Bytes() const { return m_bytes; }

    // Drops everything held, keeping the room.
    void Clear()
    {
        m_bytes.truncate(0);
        m_finished = 0;
    }
    // Finishes the chunk in progress with one more CR LF.
    void EndChunk();
    // Appends the finished chunks of another chunk as finished chunks.
    void AddChunks(const TChunk& other);
    // Finishes the chunk in progress; the finished chunks go to the file once they make a large
    // write. A page file's first write puts the byte-order mark in front. Raises EInOutError when
    // the file refuses the bytes.
    void WriteTo(QFileDevice& file);
    // Writes the finished chunks now.
    void WriteFinished(QFileDevice& file);

private:
    QByteArray m_bytes;
    qsizetype m_finished = 0; // the finished chunks' bytes at the start of m_bytes
};

// Runs write with chunk, emptied first, and writes what it finished into the file. When write
// fails, the chunks finished before the failure are written all the same, as one by one they
// would have been, and the failure goes on. The chunk is left empty, keeping its room for the
// next page.
void WriteThrough(QFileDevice& file, TChunk& chunk, const std::function<void(TChunk&)>& write);

// Writes bytes to a page file, the byte-order mark first when the file is still empty; raises
// EInOutError on a failed write.
void WritePageBytes(QFileDevice& file, QByteArrayView bytes);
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
