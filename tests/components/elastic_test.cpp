// The elastic panel: scaling by the change since the last size, rounding halves to even, the
// switches, and the first size only recorded.
#include "components/elastic.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The window is shown and its events run before the constructor returns, so the panel has already
// recorded w by h as its first size. Tests place the child after that, and those numbers are what
// the next resize scales. The top widget owns the panel, and the panel owns the child, so both raw
// pointers die with it.
struct Panel {
    Panel(int w, int h)
    {
        top = std::make_unique<QWidget>();
        top->resize(w, h);
        panel = new components::TElasticPanel(top.get());
        panel->setGeometry(0, 0, w, h);
        child = new QLabel(panel);
        top->show();
        QApplication::processEvents();
    }
    void resize(int w, int h)
    {
        panel->resize(w, h);
        QApplication::processEvents();
    }
    std::unique_ptr<QWidget> top;
    components::TElasticPanel* panel;
    QLabel* child;
};

TEST(ElasticPanel, RoundsToTheNearestAndHalvesToEven)
{
    // Exact halves go to the even neighbour: 151.5 gives 152, 2.5 gives 2, 3.5 gives 4 and -2.5
    // gives -2. The last two, 3.75 and 3.6, are no ties and simply go to the nearest.
    const struct {
        double f;
        int v;
        int expected;
    } cases[] = {{1.5, 101, 152}, {1.5, 10, 15}, {0.5, 5, 2}, {0.5, 7, 4}, {0.5, -5, -2}, {1.25, 3, 4}, {1.2, 3, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(components::TElasticPanel::Scale(c.f, c.v), c.expected) << c.f << " x " << c.v;
}

TEST(ElasticPanel, FactorKeepsFortyBitsOfMantissa)
{
    // 1/3 with 40 bits is not the double 1/3; an exact ratio stays exact.
    const double third = components::TElasticPanel::Factor(1, 3);
    EXPECT_NE(third, 1.0 / 3.0);
    EXPECT_NEAR(third, 1.0 / 3.0, 1e-12);
    // The leading bit of 1/3 stands for 2^-2, so the fortieth stands for 2^-41; scaling by 2^41
    // leaves a whole number only if no lower bit is set.
    const double scaled = std::ldexp(third, 41); // 2^41/3: mantissa holds 40 bits, no more
    EXPECT_EQ(scaled, std::nearbyint(scaled));
    EXPECT_EQ(components::TElasticPanel::Factor(600, 400), 1.5);
}

TEST(ElasticPanel, WideningScalesLeftThenWidth)
{
    Panel p(400, 200);
    p.child->setGeometry(10, 20, 101, 30);
    ASSERT_TRUE(p.panel->Initialized());
    p.resize(600, 200);
    // The width is scaled by itself: 151.5 gives 152. Rounding the right edge instead, 166.5 to
    // 166, and taking off 15 would give 151.
    EXPECT_EQ(p.child->geometry(), QRect(15, 20, 152, 30));
}

TEST(ElasticPanel, BothWaysAndTheSwitches)
{
    const struct {
        bool horizontal, vertical;
        QRect expected;
    } cases[] = {{true, true, QRect(20, 40, 100, 60)},
                 {true, false, QRect(20, 20, 100, 30)},
                 {false, true, QRect(10, 40, 50, 60)},
                 {false, false, QRect(10, 20, 50, 30)}};
    for (const auto& c : cases) {
        Panel p(200, 100);
        p.panel->ElasticHorizontal = c.horizontal;
        p.panel->ElasticVertical = c.vertical;
        p.child->setGeometry(10, 20, 50, 30);
        p.resize(400, 200);
        EXPECT_EQ(p.child->geometry(), c.expected) << c.horizontal << c.vertical;
    }
}

TEST(ElasticPanel, FirstSizeOnlyRecords)
{
    auto top = std::make_unique<QWidget>();
    auto* panel = new components::TElasticPanel(top.get());
    auto* child = new QLabel(panel);
    child->setGeometry(10, 20, 50, 30);
    // Qt holds back the resize event of a hidden widget until it is shown, so the panel has not
    // yet seen a size here.
    panel->setGeometry(0, 0, 333, 77);
    EXPECT_FALSE(panel->Initialized());
    top->show();
    QApplication::processEvents();
    EXPECT_TRUE(panel->Initialized());
    EXPECT_EQ(child->geometry(), QRect(10, 20, 50, 30));
}

TEST(ElasticPanel, ShrinkAndGrowBackCanDriftAPixel)
{
    Panel p(300, 100);
    p.panel->ElasticVertical = false;
    // The second resize starts from the rounded 5 and 9, not from 4.67 and 8.67, which would have
    // come back to 7 and 13.
    p.child->setGeometry(7, 0, 13, 10);
    p.resize(200, 100); // 4.67 -> 5, 8.67 -> 9
    p.resize(300, 100); // 7.5 -> 8, 13.5 -> 14
    EXPECT_EQ(p.child->geometry(), QRect(8, 0, 14, 10));
}

TEST(ElasticPanel, AZeroSizeKeepsTheControlsForWhenThereIsRoomAgain)
{
    const struct {
        QSize gone;
    } cases[] = {{QSize(200, 0)}, {QSize(0, 100)}, {QSize(0, 0)}};
    for (const auto& c : cases) {
        Panel p(200, 100);
        p.child->setGeometry(10, 20, 50, 30);
        p.resize(c.gone.width(), c.gone.height());
        EXPECT_EQ(p.child->geometry(), QRect(10, 20, 50, 30)) << c.gone.width() << "x" << c.gone.height();
        // Scaled from the last size it was placed for.
        p.resize(400, 200);
        // The factor is 2 both ways, 400/200 and 200/100: the zero size was not recorded as the
        // last one.
        EXPECT_EQ(p.child->geometry(), QRect(20, 40, 100, 60)) << c.gone.width() << "x" << c.gone.height();
    }
}

// A panel first sized to nothing has no factor for its next size: that one only records.
TEST(ElasticPanel, AFirstSizeOfZeroOnlyRecords)
{
    Panel p(200, 0);
    p.child->setGeometry(10, 20, 50, 30);
    // Had this resize scaled, its height factor would have been 100/0.
    p.resize(200, 100);
    EXPECT_EQ(p.child->geometry(), QRect(10, 20, 50, 30));
    // Now 200/100 doubles top and height, while the unchanged width keeps left and width.
    p.resize(200, 200);
    EXPECT_EQ(p.child->geometry(), QRect(10, 40, 50, 60));
}

} // namespace
