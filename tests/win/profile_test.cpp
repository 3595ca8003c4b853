#include "win/profile.h"

#include "support/file_size_limit.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace win;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no test goes on without its
    // folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Replaces the whole file, since opening it for writing alone truncates it. The bytes are
    // flushed when f is destroyed on return.
    void put(const QByteArray& bytes)
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes() const
    {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The default differs from the values the tests store, so a missing key can be told from an
    // empty value.
    QString get(const QString& section, const QString& key, const QString& def = QStringLiteral("<default>")) const
    {
        return GetPrivateProfileString(section, key, def, ini);
    }

    // Must stay ahead of ini, whose initializer asks this folder for its path.
    QTemporaryDir dir;
    QString ini = dir.path() + QStringLiteral("/Vornalis.ini");
};

TEST_F(ProfileTest, NamesMatchWithoutRegardToCase)
{
    // The last section and its key begin with letters outside ASCII, stored as UTF-8. The table
    // asks for them in the other case, so folding ASCII letters alone would not find them.
    put("[Configuration]\r\nEmail=me@example.org\r\nFtp = ftp.exe \r\n[\xC3\x85rsliste]\r\n\xC3\x86gir=1\r\n");
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Configuration", "Email", "me@example.org"},
        {"configuration", "email", "me@example.org"},
        {"CONFIGURATION", "FTP", "ftp.exe"}, // blanks around key and value do not count
        {"\xC3\xA5rsliste", "\xC3\xA6GIR", "1"},   // Unicode letters fold too
        {"Configuration", "Name", "<default>"},
        {"Other", "Email", "<default>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(get(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
}

TEST_F(ProfileTest, MissingFileGivesDefaults)
{
    EXPECT_EQ(get("Configuration", "Name", "x"), "x");
    EXPECT_EQ(GetPrivateProfileInt("Configuration", "Trail", 1, ini), 1);
    EXPECT_TRUE(GetPrivateProfileKeys("Configuration", ini).isEmpty());
    EXPECT_TRUE(GetPrivateProfileSections(ini).isEmpty());
    // Reading must not create the file.
    EXPECT_FALSE(QFile::exists(ini));
}

TEST_F(ProfileTest, NamesAreCutTo127Characters)
{
    // 126 letters and a character outside the Basic Multilingual Plane make 127 characters.
    const QString stem = QString(126, u'k') + QString::fromUtf8("\xF0\x9F\x98\x80");
    // The emoji takes two UTF-16 units, so a cut after 127 units would split it and leave half a
    // character. Counted in characters it is the 127th and stays whole, while "first" is dropped.
    ASSERT_TRUE(WritePrivateProfileString(QString(140, u's'), stem + "first", "v1", ini));
    // Another name with the same first 127 characters is the same name.
    EXPECT_EQ(get(QString(127, u's') + "other", stem + "second"), "v1");
    // Asked for in capitals, so the cut and the matching without regard to case have to work
    // together.
    EXPECT_EQ(GetPrivateProfileKeys(QString(127, u'S'), ini), QStringList{stem});
    EXPECT_EQ(bytes(), ("[" + QString(127, u's') + "]\r\n" + stem + "=v1\r\n").toUtf8());
}

TEST_F(ProfileTest, ValuesAreReadUpTo255Characters)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 254 letters and the emoji are 255 characters but 256 UTF-16 units. A limit counted in units
    // would cut the emoji in half; "tail" lies beyond the limit either way.
    const QString longValue = QString(254, u'a') + emoji + "tail";
    ASSERT_TRUE(WritePrivateProfileString("S", "k", longValue, ini));
    EXPECT_EQ(get("S", "k"), QString(254, u'a') + emoji);
    // The file keeps what was written; only reading is limited.
    EXPECT_TRUE(bytes().contains(longValue.toUtf8()));
}

TEST_F(ProfileTest, KeysAndSectionsKeepFileOrder)
{
    for (const char* key : {"Count", "File1", "Remote1"})
        ASSERT_TRUE(WritePrivateProfileString("FTP_History", key, "x", ini));
    ASSERT_TRUE(WritePrivateProfileString("Configuration", "Name", "Ann", ini));
    // A new key of an earlier section goes to that section's end.
    ASSERT_TRUE(WritePrivateProfileString("ftp_history", "File2", "y", ini));
    // The key is there as Count, so only its value changes: spelling and place stay.
    ASSERT_TRUE(WritePrivateProfileString("FTP_History", "count", "2", ini));

    // A blank line parts the two sections, and File2 goes in before it, not after.
    EXPECT_EQ(bytes(), QByteArray("[FTP_History]\r\nCount=2\r\nFile1=x\r\nRemote1=x\r\nFile2=y\r\n\r\n"
                                  "[Configuration]\r\nName=Ann\r\n"));
    EXPECT_EQ(GetPrivateProfileKeys("FTP_History", ini), QStringList({"Count", "File1", "Remote1", "File2"}));
    EXPECT_EQ(GetPrivateProfileSections(ini), QStringList({"FTP_History", "Configuration"}));
    // The buffer forms: each name followed by a NUL.
    EXPECT_EQ(get("Configuration", QString()), QString("Name") + QChar(0));
    // A null section lists the section names, as the null key above lists the keys.
    EXPECT_EQ(get(QString(), QString()), QString("FTP_History") + QChar(0) + "Configuration" + QChar(0));
}

TEST_F(ProfileTest, WritesKeepCommentsUnknownLinesAndLineEnds)
{
    // These lines end in "\n" alone, and a line added later must do the same instead of using the
    // "\r\n" of a newly made file.
    put("; written by hand\n"
        "stray=before any section\n"
        "[frmMain]\n"
        "; placement\n"
        "Left=10\n"
        "not a key line\n"
        "\n"
        "[Configuration]\n"
        "name=Old\n");
    ASSERT_TRUE(WritePrivateProfileString("Configuration", "Name", "New", ini));
    // The blank line before the next header does not count as the section's last line, so Top
    // lands between "not a key line" and the blank.
    ASSERT_TRUE(WritePrivateProfileString("frmMain", "Top", "20", ini));
    // An existing key keeps its spelling; a new key comes after the section's last line.
    EXPECT_EQ(bytes(), QByteArray("; written by hand\n"
                                  "stray=before any section\n"
                                  "[frmMain]\n"
                                  "; placement\n"
                                  "Left=10\n"
                                  "not a key line\n"
                                  "Top=20\n"
                                  "\n"
                                  "[Configuration]\n"
                                  "name=New\n"));
    // A comment is not a key, and a line before the first section belongs to no section.
    EXPECT_EQ(GetPrivateProfileKeys("frmMain", ini), QStringList({"Left", "Top"}));
}

TEST_F(ProfileTest, EraseSectionAndKey)
{
    put("[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n\r\n[C]\r\nw=4\r\n");
    ASSERT_TRUE(WritePrivateProfileString("a", "X", QString(), ini)); // a null value erases the key
    EXPECT_EQ(get("A", "x"), "<default>");
    ASSERT_TRUE(WritePrivateProfileString("b", QString(), QString(), ini)); // a null key the section
    // The blank line after [B] went with its section, so a single one is left between A and C.
    EXPECT_EQ(bytes(), QByteArray("[A]\r\ny=2\r\n\r\n[C]\r\nw=4\r\n"));

    ASSERT_TRUE(DeleteProfileKey("C", "w", ini));
    ASSERT_TRUE(EraseProfileSection("A", ini));
    // Deleting the last key leaves the header in place, and the section is still listed; it takes
    // an erase of the section to remove the header.
    EXPECT_EQ(bytes(), QByteArray("[C]\r\n"));
    EXPECT_EQ(GetPrivateProfileSections(ini), QStringList{"C"});
}

TEST_F(ProfileTest, EmptyValueIsWrittenNotErased)
{
    ASSERT_TRUE(WritePrivateProfileString("Configuration", "Name", "", ini));
    // Here a null value is written as an empty one, where WritePrivateProfileString would take it
    // as an order to erase the key.
    ASSERT_TRUE(SetProfileString("Configuration", "Email", QString(), ini));
    EXPECT_EQ(bytes(), QByteArray("[Configuration]\r\nName=\r\nEmail=\r\n"));
    EXPECT_EQ(get("Configuration", "Name"), "");
}

TEST_F(ProfileTest, ErasingWhatIsNotThereCreatesNoFile)
{
    // Having nothing to erase counts as success, even when there is no file at all.
    EXPECT_TRUE(EraseProfileSection("FTP_History", ini));
    EXPECT_TRUE(DeleteProfileKey("Configuration", "Name", ini));
    EXPECT_FALSE(QFile::exists(ini));
}

TEST_F(ProfileTest, FirstOfTwinSectionsIsReadAndErasingRemovesBoth)
{
    // S and s are the same name. Reading looks in the first of them only, so j, which stands in
    // the second, gives the default. Erasing has to remove both, or the second would come to light
    // afterwards.
    put("[S]\r\nk=first\r\n[T]\r\nk=t\r\n[s]\r\nk=second\r\nj=only here\r\n");
    EXPECT_EQ(get("S", "k"), "first");
    EXPECT_EQ(get("S", "j"), "<default>");
    ASSERT_TRUE(EraseProfileSection("S", ini));
    EXPECT_EQ(bytes(), QByteArray("[T]\r\nk=t\r\n"));
}

TEST_F(ProfileTest, DeletingAKeyWrittenTwiceRemovesBothCopies)
{
    // k and K are one key within S, while the k of T is another key and must stay.
    put("[S]\r\nk=first\r\nj=kept\r\nK=second\r\n[T]\r\nk=other section\r\n");
    for (bool nullValue : {false, true}) {
        SCOPED_TRACE(nullValue ? "a null value" : "DeleteProfileKey");
        ASSERT_TRUE(nullValue ? WritePrivateProfileString("s", "k", QString(), ini) : DeleteProfileKey("s", "k", ini));
        EXPECT_EQ(get("S", "k"), "<default>"); // the second copy does not show through
        EXPECT_EQ(bytes(), QByteArray("[S]\r\nj=kept\r\n[T]\r\nk=other section\r\n"));
        // Puts the file back, so that the second way of deleting starts from the same bytes as the
        // first.
        put("[S]\r\nk=first\r\nj=kept\r\nK=second\r\n[T]\r\nk=other section\r\n");
    }
}

TEST_F(ProfileTest, Integers)
{
    // An optional sign is followed by decimal digits, or by 0x and hex digits, and reading ends at
    // the first character that does not fit: "0x1G" gives 1. 4294967295 is 2^32 - 1 and so becomes
    // -1. Without a digit directly after the sign the answer is the caller's default, here 7, and
    // not 0.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42},
        {"-5", -5},
        {"+3", 3},
        {"0", 0},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-0x10", -16},
        {"0x", 0},         // no hex digit: the leading 0 is the number
        {"12abc", 12},     // the leading digits count, as Windows reads
        {"0x1G", 1},
        {"4294967295", -1}, // wraps around like a 32-bit register
        {"abc", 7},        // not a number: the default
        {"", 7},
        {"-", 7},
        {"- 5", 7},
        {"x12", 7},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WritePrivateProfileString("S", "n", c.text, ini));
        EXPECT_EQ(GetPrivateProfileInt("S", "n", 7, ini), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(GetPrivateProfileInt("S", "missing", 7, ini), 7);
}

TEST_F(ProfileTest, WriteReplacesTheFileWithoutLeavingATemporaryFile)
{
    ASSERT_TRUE(WritePrivateProfileString("S", "a", "1", ini));
    // The inode number tells the file itself from its name. The old file keeps its inode for as
    // long as it exists, so a new file made beside it and renamed over it has to show another
    // number.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &before), 0);
    ASSERT_TRUE(WritePrivateProfileString("S", "b", "2", ini));
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &after), 0);
    // A new file renamed over the old one: a reader never sees half a file.
    EXPECT_NE(before.st_ino, after.st_ino);
    // Hidden entries are listed too, as the name of a temporary file may begin with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"Vornalis.ini"});
}

TEST_F(ProfileTest, FileThatIsNotUtf8IsReadAsWindows1252AndWrittenBackAsUtf8)
{
    // \xF8 cannot stand in UTF-8, so the whole file is read as Windows-1252, where \x80 is the
    // euro sign and \x93 and \x94 are curly quotes.
    put("[Configuration]\r\nName=Bj\xF8rn \x80 \x93q\x94\r\n");
    EXPECT_EQ(get("Configuration", "Name"), QString::fromUtf8("Bj\xC3\xB8rn \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D"));
    // Writing one key converts the whole file: the old Name line comes out as UTF-8 too, or the
    // file would hold two encodings.
    ASSERT_TRUE(WritePrivateProfileString("Configuration", "Email", "x", ini));
    EXPECT_EQ(bytes(), QByteArray("[Configuration]\r\nName=Bj\xC3\xB8rn \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D\r\nEmail=x\r\n"));
}

TEST_F(ProfileTest, ByteOrderMarkIsSkippedAndKept)
{
    // The mark stands before the first bracket. Were it kept as part of the text, the line would
    // not begin with "[" and the section would not be found.
    put("\xEF\xBB\xBF[S]\nk=v\n");
    EXPECT_EQ(get("S", "k"), "v");
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "w", ini));
    EXPECT_EQ(bytes(), QByteArray("\xEF\xBB\xBF[S]\nk=w\n"));
}

TEST_F(ProfileTest, WriteFailsWhereNoFileCanBeMade)
{
    // The first path lacks its folder; the second lies in /proc, where not even root can create a
    // file.
    for (const QString& path : {dir.path() + "/missing/Vornalis.ini", QStringLiteral("/proc/Vornalis.ini")}) {
        EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", path)) << path.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
    // An empty section name is refused although the folder can be written to.
    EXPECT_FALSE(WritePrivateProfileString("", "k", "v", ini));
    EXPECT_FALSE(QFile::exists(ini));
}

TEST_F(ProfileTest, ReadOnlyFileIsNotReplaced)
{
    put("[S]\r\nk=v\r\n");
    const QString other = dir.path() + QStringLiteral("/other.ini");
    // Copied before the permissions change, because QFile::copy takes them along and the copy has
    // to stay writable.
    ASSERT_TRUE(QFile::copy(ini, other));
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner));
    // The writable copy beside it is written by the same user: only the permission refuses.
    EXPECT_TRUE(support::RunUnprivileged({dir.path(), ini, other}, [&] {
        // The refused write comes first: if it went through, && would skip the second one and the
        // check would fail.
        return !WritePrivateProfileString("S", "k", "w", ini) && WritePrivateProfileString("S", "k", "w", other);
    }));
    EXPECT_EQ(get("S", "k"), "v");
    EXPECT_EQ(GetPrivateProfileString("S", "k", QString(), other), "w");
}

TEST_F(ProfileTest, AWriteCutShortByTheFileSizeLimitFailsAndKeepsTheOldFile)
{
    const QByteArray old("[S]\r\nk=v\r\n");
    put(old);
    bool written = true;
    {
        // The file grows past the limit by far.
        support::FileSizeLimit full(64);
        written = WritePrivateProfileString("S", "big", QString(4000, u'x'), ini);
    }
    EXPECT_FALSE(written) << "the cut write was reported as written";
    EXPECT_EQ(bytes(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"Vornalis.ini"});
}

} // namespace

TEST_F(ProfileTest, WriteKeepsTheFilesPermissionsAndLink)
{
    // The user's own choices about the file survive the replacement: its mode bits, and a link
    // that points at a file kept elsewhere.
    put("[S]\r\nk=v\r\n");
    const QByteArray path = QFile::encodeName(ini);
    // A mode that a new file does not usually get, so finding it later shows that it was carried
    // over.
    ASSERT_EQ(::chmod(path.constData(), 0640), 0);
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "w", ini));
    struct stat st {};
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    // The mask drops the file type, which st_mode holds beside the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    const QString target = dir.path() + QStringLiteral("/elsewhere.ini");
    // The file moves away and a link takes its old name. Renaming a new file over the link would
    // turn it into a plain file and leave the target at "w", so the write has to reach the file
    // behind the link.
    ASSERT_TRUE(QFile::rename(ini, target));
    ASSERT_TRUE(QFile::link(target, ini));
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "x", ini));
    EXPECT_TRUE(QFileInfo(ini).isSymLink());
    EXPECT_EQ(GetPrivateProfileString("S", "k", QString(), target), "x");
}

TEST_F(ProfileTest, FileThatCannotBeReadIsNotReplaced)
{
    // Written without its other keys, the file would lose them all.
    put("[S]\r\nk=v\r\nother=kept\r\n");
    // The owner may write but not read, so code that took the unreadable file for an empty one
    // could still write it.
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::WriteOwner | QFile::WriteUser));
    EXPECT_TRUE(support::RunUnprivileged({dir.path(), ini}, [&] { return !WritePrivateProfileString("S", "k", "w", ini); }));
    // Reading is allowed again so that bytes() can look at the content.
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
    EXPECT_EQ(bytes(), QByteArray("[S]\r\nk=v\r\nother=kept\r\n"));
}
