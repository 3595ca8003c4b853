/*
 * Draws a panel with a decorated border into an image and compares chosen pixels with the expected
 * colours. One helper makes the image from a size and a colour, and another checks a list of
 * points that may be counted from either edge. The tests cover a large panel, sizes so small that
 * the border pieces overlap, and properties that must leave the picture alone. The last one checks
 * the margins that border and bevels give, although the bevels themselves are not drawn.
 */
#include "components/blotter.h"
#include "paint_support.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using components::TzubSmoothBlotter;
using namespace vcl;


// One expected point. Counting from the far edge lets the right and bottom pieces be listed
// without the panel's size.
struct Pixel {
    int x, y; // negative: counted from the right or bottom edge (-1 is the last)
    TColor colour;
};

// A negative coordinate is added to the size: at width 399, -1 becomes 398 and -4 becomes 395. The
// points must lie inside the image. A mismatch doesn't stop the loop, so one run reports all wrong
// points, with the coordinates already converted.
void expectPixels(const QImage& image, const std::vector<Pixel>& pixels, const std::string& what)
{
    for (const Pixel& p : pixels) {
        const int x = p.x < 0 ? image.width() + p.x : p.x;
        const int y = p.y < 0 ? image.height() + p.y : p.y;
        EXPECT_EQ(QColor(image.pixel(x, y)), ColorToRGB(p.colour)) << what << " at (" << x << ", " << y << ")";
    }
}

// Each call uses a new panel, so no setting carries over from one picture to the next.
QImage paint(int w, int h, TColor colour)
{
    TzubSmoothBlotter b;
    b.SetColor(colour);
    b.resize(w, h);
    return paint_support::Render(b);
}

TEST(Blotter, SplashSizePicture)
{
    const QImage image = paint(399, 224, clNavy);
    // The points below assume this size, so a different one ends the test here.
    ASSERT_EQ(image.size(), QSize(399, 224));
    // Along row 100 from the left, black is at 0, silver at 1, black at 4 and the field begins at
    // 5. From the right, the field ends at 394, silver is at 395 and black at 398.
    expectPixels(image,
                 {
                     // The field and the full-length rules.
                     {200, 100, clNavy}, {5, 100, clNavy}, {-5, 100, clNavy}, {200, 2, clNavy}, {200, -2, clNavy},
                     {0, 100, clBlack}, {1, 100, clSilver}, {4, 100, clBlack}, {-4, 100, clSilver}, {-1, 100, clBlack},
                     {200, 0, clBlack}, {200, 1, clSilver}, {200, 4, clBlack}, {200, -4, clSilver}, {200, -1, clBlack},
                     // Top left corner piece.
                     {0, 0, clBlack}, {1, 1, clYellow}, {3, 3, clOlive}, {11, 3, clOlive}, {3, 11, clOlive},
                     {12, 2, clOlive}, {12, 3, clOlive}, {13, 3, clBlack}, {14, 2, clBlack}, {1, 15, clBlack},
                     {1, 16, clSilver}, {5, 5, clBlack}, {5, 11, clBlack}, {11, 5, clBlack}, {0, 9, clBlack},
                     {0, 10, clBlack},
                     // Bottom left.
                     {2, -13, clOlive}, {3, -13, clYellow}, {4, -12, clYellow}, {1, -15, clYellow}, {1, -2, clYellow}, {1, -1, clBlack},
                     {0, -1, clBlack}, {12, -1, clBlack}, {13, -1, clBlack}, {3, -3, clOlive}, {11, -4, clOlive},
                     {12, -2, clOlive}, {14, -2, clBlack}, {8, -5, clYellow}, {11, -5, clBlack}, {5, -8, clBlack},
                     // Bottom right.
                     {-15, -1, clYellow}, {-14, -1, clBlack}, {-1, -15, clYellow}, {-2, -14, clYellow},
                     {-5, -11, clYellow}, {-5, -5, clYellow}, {-8, -5, clYellow}, {-3, -3, clOlive}, {-2, -13, clOlive},
                     {-12, -3, clOlive}, {-13, -2, clOlive},
                     // Top right.
                     {-15, 1, clYellow}, {-2, 1, clYellow}, {-1, 1, clBlack}, {-14, 2, clBlack}, {-13, 3, clBlack},
                     {-5, 5, clYellow}, {-5, 12, clYellow}, {-8, 5, clBlack}, {-6, 5, clBlack}, {-3, 3, clOlive},
                     {-3, 12, clOlive}, {-2, 13, clOlive}, {-2, 14, clOlive}, {-2, 15, clBlack}, {-4, 13, clBlack},
                     {-1, 16, clBlack}, {-12, 2, clOlive}, {-13, 2, clOlive},
                 },
                 "399x224");
}

TEST(Blotter, SmallPanelsFollowTheStepOrder)
{
    // At 20 by 20 the corner pieces meet: the last step that sets a pixel decides.
    const QImage image = paint(20, 20, clNavy);
    // Here -4 from the right is column 16, so the point (16, 4) belongs to the right silver rule,
    // the upper black rule and the corner piece at once. The centre still shows the field colour.
    expectPixels(image,
                 {
                     {5, 19, clBlack},  // yellow of the bottom right piece, then black of the outer corners
                     {16, 4, clOlive},  // silver rule, black rule, then the top right piece
                     {15, 5, clYellow}, // the top right highlight over the left piece's shadow
                     {10, 10, clNavy},
                 },
                 "20x20");
    // Tiny and degenerate sizes draw without failing.
    for (auto [w, h] : {std::pair{1, 1}, {2, 3}, {3, 2}, {8, 8}, {30, 31}, {31, 30}}) {
        const QImage tiny = paint(w, h, clGreen);
        EXPECT_EQ(tiny.size(), QSize(w, h));
        // Even at 1 by 1 the outer black line covers the first pixel.
        EXPECT_EQ(QColor(tiny.pixel(0, 0)), ColorToRGB(clBlack));
    }
}

TEST(Blotter, CaptionAndBevelsAreNeverDrawn)
{
    TzubSmoothBlotter b;
    b.SetColor(clNavy);
    b.resize(120, 60);
    const QImage plain = paint_support::Render(b);
    b.Caption = QStringLiteral("zubSmoothBlotter1");
    b.SetBevelInner(bvLowered);
    b.SetBevelOuter(bvNone);
    // Size and colour are as before, so any difference could come only from the caption or the
    // bevels.
    EXPECT_EQ(paint_support::Render(b), plain);
    b.SetColor(clGreen);
    const QImage green = paint_support::Render(b);
    // The colour does change the picture, which shows that Render draws afresh and that the
    // equality above means something. The silver rule keeps its own colour.
    EXPECT_EQ(QColor(green.pixel(60, 30)), ColorToRGB(clGreen));
    EXPECT_EQ(QColor(green.pixel(1, 30)), ColorToRGB(clSilver));
}

TEST(Blotter, BorderInsetsAlignedChildren)
{
    TzubSmoothBlotter b;
    EXPECT_EQ(b.contentsMargins().left(), 1); // the raised outer bevel's width
    b.SetBorderWidth(8);
    b.SetBevelOuter(bvNone);
    // With the outer bevel off and no inner one set, only the border width of 8 is left on each
    // side.
    EXPECT_EQ(b.contentsRect(), b.rect().adjusted(8, 8, -8, -8));
    b.SetBevelInner(bvRaised);
    b.SetBevelWidth(2);
    // The border of 8 and the inner bevel of 2 add up to 10; the outer bevel is still off.
    EXPECT_EQ(b.contentsMargins().top(), 10);
}

} // namespace
