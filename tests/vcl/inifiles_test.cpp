/*
 * Checks an ini file object against the bytes it leaves on disk as well as the values it reads
 * back. The fixture binds the object to a path in a fresh temporary folder, where no file exists
 * until a test writes one. One test works without the fixture, because it needs a path whose
 * folder is missing to see the writes raise an exception.
 */
#include "vcl/exceptions.h"
#include "vcl/inifiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace vcl;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QByteArray bytes() const
    {
        QFile f(ini.FileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Stays ahead of the ini object: members are built in order of declaration, and the path comes
    // from this folder.
    QTemporaryDir dir;
    TIniFile ini{dir.path() + QStringLiteral("/Vornalis.ini")};
};

TEST_F(IniFileTest, WritesAndReadsBack)
{
    ini.WriteString("Configuration", "Name", "Ann");
    ini.WriteString("Configuration", "Email", QString()); // empty, not erased
    ini.WriteBool("Configuration", "Trail", true);
    ini.WriteBool("Configuration", "SaveOnGenerate", false);
    ini.WriteInteger("FTP_History", "Count", -3);
    EXPECT_EQ(bytes(), QByteArray("[Configuration]\r\nName=Ann\r\nEmail=\r\nTrail=1\r\nSaveOnGenerate=0\r\n\r\n"
                                  "[FTP_History]\r\nCount=-3\r\n"));
    // The key exists with an empty value, so the answer is empty and not the default; the names
    // are also matched in another case.
    EXPECT_EQ(ini.ReadString("configuration", "email", "none"), "");
    EXPECT_EQ(ini.ReadString("Configuration", "Alias", "Vornalis"), "Vornalis");
    EXPECT_TRUE(ini.ReadBool("Configuration", "Trail", false));
    EXPECT_FALSE(ini.ReadBool("Configuration", "SaveOnGenerate", true));
    EXPECT_EQ(ini.ReadInteger("ftp_history", "count", 0), -3);
}

TEST_F(IniFileTest, BooleansAreWholeNumbers)
{
    // Text that reads as a whole number is true unless it is 0, so "0x10" is true and "0x0" false.
    // Other text gives the default, which is why "yes" appears with both.
    const struct {
        const char* text;
        bool def;
        bool expected;
    } cases[] = {
        {"1", false, true}, {"2", false, true},  {"-1", false, true}, {"0", true, false},
        {"0x0", true, false}, {"0x10", false, true}, {"yes", true, true}, {"yes", false, false},
        {"", true, true},
    };
    for (const auto& c : cases) {
        ini.WriteString("S", "b", c.text);
        EXPECT_EQ(ini.ReadBool("S", "b", c.def), c.expected) << '"' << c.text << "\" default " << c.def;
    }
}

TEST_F(IniFileTest, SectionsAsLists)
{
    QFile f(ini.FileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[FTP_History]\r\nCount=2\r\nFile1=/www/a.htm\r\nRemote1=\r\nFile2=/www/b.htm\r\nRemote2=pub/b.html\r\n");
    f.close();

    // The old entry must vanish: the list is replaced, not added to.
    QStringList list{"left over"};
    ini.ReadSection("ftp_history", list);
    EXPECT_EQ(list, QStringList({"Count", "File1", "Remote1", "File2", "Remote2"}));
    list = QStringList{"left over"};
    ini.ReadSectionValues("FTP_History", list);
    // A key with an empty value is not in the list.
    EXPECT_EQ(list, QStringList({"Count=2", "File1=/www/a.htm", "File2=/www/b.htm", "Remote2=pub/b.html"}));
    ini.ReadSectionValues("Missing", list);
    EXPECT_TRUE(list.isEmpty());

    ini.DeleteKey("FTP_History", "File1");
    ini.EraseSection("Nothing");
    ini.ReadSection("FTP_History", list);
    EXPECT_EQ(list, QStringList({"Count", "Remote1", "File2", "Remote2"}));
    ini.EraseSection("FTP_History");
    EXPECT_EQ(bytes(), QByteArray());
}

TEST(IniFile, FailedWriteRaisesUnableToWrite)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/no such folder/Vornalis.ini");
    TIniFile ini(path);
    const std::function<void()> writes[] = {
        [&] { ini.WriteString("Configuration", "Name", "Ann"); },
        [&] { ini.WriteInteger("FTP_History", "Count", 0); },
        [&] { ini.WriteBool("Configuration", "Trail", true); },
    };
    for (const auto& write : writes) {
        try {
            write();
            // Reached only when the write returns normally; without it a write that raises nothing
            // would pass.
            ADD_FAILURE() << "no exception";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(e.Message(), "Unable to write to " + path);
        }
    }
    // Reading from the same path raises nothing and gives the default.
    EXPECT_EQ(ini.ReadString("Configuration", "Name", "none"), "none");
}

} // namespace
