/*
 * Checks string lists (name=value lookup, index bounds, loading and saving) and the cutting of
 * text by characters. The tests share no data, and those that touch files each work in a temporary
 * folder of their own.
 */
#include "vcl/classes.h"
#include "vcl/exceptions.h"
#include "vcl/strutils.h"

#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vcl;

namespace {

TEST(StringList, NameValueAccess)
{
    TStringList list{"Count=2", "File1=/www/a.htm", "no equals sign", "=empty name", "Remote1=x=y"};
    EXPECT_EQ(list.IndexOfName("count"), 0);
    EXPECT_EQ(list.IndexOfName("FILE1"), 1);
    EXPECT_EQ(list.IndexOfName("no equals sign"), -1);
    // The empty name matches "=empty name" at index 3, not the line without "=" at index 2.
    EXPECT_EQ(list.IndexOfName(""), 3);
    EXPECT_EQ(list.Values("remote1"), "x=y"); // the value runs from the first "="
    EXPECT_EQ(list.Values("File2"), "");
    EXPECT_EQ(list.Names(1), "File1");
    EXPECT_EQ(list.Names(2), "");

    list.SetValues("count", "3");     // replaces the line
    list.SetValues("File2", "/b.htm"); // appended
    list.SetValues("File1", "");       // removed
    list.SetValues("Missing", "");     // nothing to remove
    // A replaced line keeps its place but takes the caller's spelling of the name: "Count=2"
    // becomes "count=3".
    EXPECT_EQ(list, QStringList({"count=3", "no equals sign", "=empty name", "Remote1=x=y", "File2=/b.htm"}));
}

TEST(StringList, BadIndexRaisesListError)
{
    TStringList list{"a", "b"};
    EXPECT_EQ(list.Strings(1), "b");
    // The valid indexes are 0 and 1, so -1 and 2 lie just outside either end.
    for (int index : {-1, 2, 100}) {
        // The unary plus turns each lambda into a plain function pointer; the braced list needs
        // one common type.
        for (auto access : {+[](TStringList& l, int i) { (void)l.Strings(i); },
                            +[](TStringList& l, int i) { (void)l.Names(i); },
                            +[](TStringList& l, int i) { l.Delete(i); }}) {
            try {
                access(list, index);
                ADD_FAILURE() << "no exception for index " << index;
            } catch (const EListError& e) {
                EXPECT_EQ(e.Message(), "List index out of bounds");
            }
        }
    }
    // Delete was among the failed calls, and it must have removed nothing.
    EXPECT_EQ(list.Count(), 2);
}

TEST(StringList, TextFiles)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/lines.txt");
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"one\r\ntwo\nthree", {"one", "two", "three"}},
        {"one\r\n\r\ntwo\r\n", {"one", "", "two"}}, // a final line end makes no extra line
        {"cr\ralone\n", {"cr\ralone"}},             // a CR alone does not end a line
        {"\n", {""}},
        {"", {}},
        {"Bj\xF8rn\r\n", {QString::fromUtf8("Bjørn")}}, // not UTF-8: Windows-1252
    };
    for (const auto& c : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        // The list starts filled, so the comparison also shows that loading replaces the old
        // lines.
        TStringList list{"old"};
        list.LoadFromFile(path);
        EXPECT_EQ(QStringList(list), c.lines) << c.bytes.toStdString();
    }

    TStringList out{QString::fromUtf8("Bjørn"), "", "last"};
    out.SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Saving writes UTF-8 and ends every line with CR LF, the last one too; the empty string
    // becomes a bare line end.
    EXPECT_EQ(f.readAll(), QByteArray("Bj\xC3\xB8rn\r\n\r\nlast\r\n"));
}

TEST(StringList, UnreadableOrUnwritableFileRaisesInOutError)
{
    QTemporaryDir dir;
    const QString missing = dir.path() + QStringLiteral("/missing/lines.txt");
    TStringList list{"a"};
    EXPECT_THROW(list.LoadFromFile(missing), EInOutError);
    EXPECT_THROW(list.SaveToFile(missing), EInOutError);
    // The failed load must leave the earlier line in place.
    EXPECT_EQ(list.Count(), 1);
}

TEST(StringList, ASaveCutShortByTheFileSizeLimitRaisesInOutErrorAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/lines.txt");
    TStringList{"old"}.SaveToFile(path);
    const TStringList big{QString(4000, u'x')};
    {
        // The text alone needs 4000 bytes against a limit of 64. The block lifts the limit again
        // before the results are read.
        support::FileSizeLimit full(64);
        EXPECT_THROW(big.SaveToFile(path), EInOutError);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old\r\n"));
    // Hidden entries are listed as well, so a partial or temporary file left by the failed save
    // would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"lines.txt"});
}

TEST(Cut, CountsCharactersNotUtf16Units)
{
    // One character that takes two UTF-16 units. With 254 letters before it the text is 255
    // characters but 256 units, so a cut at 255 units would split the pair, while a cut at 255
    // characters keeps it whole and drops only the "b".
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(cut(QString(254, u'a') + pair + "b", 255), QString(254, u'a') + pair);
    EXPECT_EQ(cut(QString(254, u'a') + pair, 254), QString(254, u'a'));
}

} // namespace
