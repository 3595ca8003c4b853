/*
 * Saves a window's position through one TPlacement and restores it through another on a fresh
 * widget, with an ini file in a temporary folder between them. The stored text is also read
 * directly with TIniFile, so the format is checked apart from the component's own reading. The
 * section is taken from the widget's object name, which is why form() names the widget before a
 * TPlacement is made on it. IniFileName has to be set before saving or restoring.
 */
#include "components/placemnt.h"
#include "vcl/exceptions.h"
#include "vcl/inifiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class PlacementTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString ini() const { return dir.filePath(QStringLiteral("Vornalis.ini")); }
    // Looks only in the section of the default form name. The fallback text tells a missing key
    // from an empty value.
    QString read(const char* key) const
    {
        return vcl::TIniFile(ini()).ReadString(QStringLiteral("frmTest"), QLatin1String(key), QStringLiteral("<none>"));
    }
    std::unique_ptr<QWidget> form(const char* name = "frmTest")
    {
        auto w = std::make_unique<QWidget>();
        w->setObjectName(QLatin1String(name));
        return w;
    }
};

TEST_F(PlacementTest, SectionDefaultsToTheOwnersName)
{
    auto w = form("frmUrl");
    components::TPlacement p(w.get());
    EXPECT_EQ(p.Section, QStringLiteral("frmUrl"));
}

TEST_F(PlacementTest, NormalWindowRoundTrip)
{
    auto w = form();
    w->setGeometry(40, 60, 300, 200);
    components::TPlacement p(w.get());
    p.IniFileName = ini();
    p.SavePlacement();
    // 1 is the show command of a normal window; a maximised one stores 3.
    EXPECT_EQ(read("PlaceShowCmd"), QStringLiteral("1"));
    EXPECT_EQ(read("PlaceNormPosL"), QStringLiteral("40"));
    // The right and bottom edges are stored, not the size, and lie one past the last pixel: 40 +
    // 300 = 340 and 60 + 200 = 260. QRect::right() would give 339.
    EXPECT_EQ(read("PlaceNormPosR"), QStringLiteral("340"));
    EXPECT_EQ(read("PlaceNormPosB"), QStringLiteral("260"));

    auto other = form();
    // A different start rectangle, so that a match can only come from the file.
    other->setGeometry(0, 0, 100, 100);
    components::TPlacement q(other.get());
    q.IniFileName = ini();
    q.RestorePlacement();
    EXPECT_EQ(other->geometry(), QRect(40, 60, 300, 200));
}

TEST_F(PlacementTest, MaximisedWindowKeepsItsNormalRectangle)
{
    auto w = form();
    w->setGeometry(10, 20, 320, 240);
    // Shown normally first, so that there is a normal rectangle to keep when the window is
    // maximised.
    w->show();
    w->showMaximized();
    components::TPlacement p(w.get());
    p.IniFileName = ini();
    p.SavePlacement();
    EXPECT_EQ(read("PlaceShowCmd"), QStringLiteral("3"));
    EXPECT_EQ(read("PlaceNormPosL"), QStringLiteral("10"));
    // 10 + 320, the edge of the normal rectangle and not of the screen.
    EXPECT_EQ(read("PlaceNormPosR"), QStringLiteral("330"));

    auto other = form();
    components::TPlacement q(other.get());
    q.IniFileName = ini();
    q.RestorePlacement();
    EXPECT_TRUE(other->windowState() & Qt::WindowMaximized);
    // Qt may have no valid normal geometry for a widget that was not shown yet; the rectangle is
    // then in geometry().
    EXPECT_EQ(other->normalGeometry().isValid() ? other->normalGeometry() : other->geometry(), QRect(10, 20, 320, 240));
}

TEST_F(PlacementTest, NegativeCoordinatesSurvive)
{
    auto w = form();
    w->setGeometry(-120, -30, 400, 300);
    components::TPlacement p(w.get());
    p.IniFileName = ini();
    p.SavePlacement();
    EXPECT_EQ(read("PlaceNormPosL"), QStringLiteral("-120"));
    EXPECT_EQ(read("PlaceNormPosT"), QStringLiteral("-30"));
    auto other = form();
    components::TPlacement q(other.get());
    q.IniFileName = ini();
    q.RestorePlacement();
    EXPECT_EQ(other->geometry().topLeft(), QPoint(-120, -30));
}

TEST_F(PlacementTest, NothingToApplyOrNoFileName)
{
    struct Case {
        const char* name;
        QByteArray section;  // section text written before restoring; empty: no section
    };
    // All three fail the same test, that right must lie beyond left. Missing keys and garbage read
    // as 0, giving 0 and 0, and the second case has 50 and 50, although its bottom edge of 90 is
    // fine.
    const Case cases[] = {
        {"no section", ""},
        {"right not beyond left", "PlaceNormPosL=50\r\nPlaceNormPosR=50\r\nPlaceNormPosB=90\r\n"},
        {"garbage reads as zero", "PlaceNormPosL=abc\r\nPlaceNormPosR=xyz\r\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each round starts without a file, or the first case could find a section left behind.
        QFile::remove(ini());
        if (!k.section.isEmpty()) {
            QFile f(ini());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[frmTest]\r\n" + k.section);
        }
        auto w = form();
        w->setGeometry(5, 6, 210, 120);
        components::TPlacement p(w.get());
        p.IniFileName = ini();
        p.RestorePlacement();
        EXPECT_EQ(w->geometry(), QRect(5, 6, 210, 120));
    }

    // A form whose file name was never set writes nothing.
    QFile::remove(ini());
    auto w = form();
    components::TPlacement p(w.get());
    p.SavePlacement();
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(PlacementTest, MissingShowCommandShowsNormally)
{
    QFile f(ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[frmTest]\r\nPlaceNormPosL=1\r\nPlaceNormPosT=2\r\nPlaceNormPosR=201\r\nPlaceNormPosB=102\r\n");
    // Closing writes the buffered text out, so that RestorePlacement() finds it.
    f.close();
    auto w = form();
    components::TPlacement p(w.get());
    p.IniFileName = ini();
    p.RestorePlacement();
    EXPECT_EQ(w->windowState(), Qt::WindowNoState);
    // The size comes from the edges: 201 - 1 = 200 and 102 - 2 = 100.
    EXPECT_EQ(w->geometry(), QRect(1, 2, 200, 100));
}

TEST_F(PlacementTest, OtherKeysOfTheSectionStay)
{
    {
        vcl::TIniFile(ini()).WriteString(QStringLiteral("frmTest"), QStringLiteral("Mine"), QStringLiteral("kept"));
    }
    auto w = form();
    w->setGeometry(1, 1, 50, 50);
    components::TPlacement p(w.get());
    p.IniFileName = ini();
    p.SavePlacement();
    // Saving sets its own keys one by one and must not clear the section first.
    EXPECT_EQ(read("Mine"), QStringLiteral("kept"));
}

} // namespace
