#include "components/fxlabel.h"
#include "paint_support.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using components::TFxLabel;
using namespace vcl;

QRgb rgb(TColor c) { return ColorToRGB(c).rgb(); }

QFont arial(int pixels, bool bold = true)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The splash's second label: 100 by 30, no bevel, navy face, bold 16-pixel maroon Arial.
void splashStyle(TFxLabel& l, const QString& caption)
{
    l.SetBevelOuter(bvNone);
    l.SetColor(clNavy);
    l.setFont(arial(16));
    l.SetFontColor(clMaroon);
    l.SetCaption(caption);
}

// The pixels of the colour, as a bounding rectangle and a count.
struct Spread {
    QRect box;
    int count = 0;
};
Spread spread(const QImage& image, QRgb colour)
{
    Spread s;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) {
                s.box = s.box.united(QRect(x, y, 1, 1));
                ++s.count;
            }
    return s;
}

TEST(FxLabel, NewLabel)
{
    TFxLabel l;
    EXPECT_EQ(l.size(), QSize(100, 30));
    EXPECT_EQ(l.Alignment(), taCenter);
    EXPECT_EQ(l.TextStyle(), components::tsRaised);
    EXPECT_EQ(l.BorderStyle(), bsNone);
    EXPECT_EQ(l.BorderWidth(), 0);
    EXPECT_EQ(l.Effect(), 0);
    EXPECT_EQ(l.BoxWidth(), 5);
    const QImage image = paint_support::Render(l);
    // A one-pixel raised bevel around a face of the button colour.
    const QRgb hi = rgb(clBtnHighlight), sh = rgb(clBtnShadow), face = rgb(clBtnFace);
    EXPECT_EQ(image.pixel(0, 0), hi);
    EXPECT_EQ(image.pixel(50, 0), hi);
    EXPECT_EQ(image.pixel(0, 15), hi);
    EXPECT_EQ(image.pixel(99, 0), sh);
    EXPECT_EQ(image.pixel(0, 29), sh);
    EXPECT_EQ(image.pixel(99, 15), sh);
    EXPECT_EQ(image.pixel(50, 29), sh);
    EXPECT_EQ(spread(image, face).box, QRect(1, 1, 98, 28));
    EXPECT_EQ(spread(image, face).count, 98 * 28);
}

TEST(FxLabel, FrameBevelsAndBorder)
{
    TFxLabel l;
    l.SetBevelOuter(bvRaised);
    l.SetBevelWidth(2);
    l.SetBorderWidth(3);
    l.SetBevelInner(bvLowered);
    l.SetBorderStyle(bsSingle);
    l.SetColor(clGreen);
    const QImage image = paint_support::Render(l);
    const QRgb k = rgb(clBlack), hi = rgb(clBtnHighlight), sh = rgb(clBtnShadow), g = rgb(clGreen);
    // Across the middle row from the left and from the right edge inwards.
    const std::vector<QRgb> left = {k, hi, hi, g, g, g, sh, sh, g};
    const std::vector<QRgb> right = {k, sh, sh, g, g, g, hi, hi, g};
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(image.pixel(int(i), 15), left[i]) << "left " << i;
        EXPECT_EQ(image.pixel(99 - int(i), 15), right[i]) << "right " << i;
        EXPECT_EQ(image.pixel(50, int(i)), left[i]) << "top " << i;
        EXPECT_EQ(image.pixel(50, 29 - int(i)), right[i]) << "bottom " << i;
    }
    // Corners of a ring: top right and bottom left take the bottom colour.
    EXPECT_EQ(image.pixel(1, 1), hi);
    EXPECT_EQ(image.pixel(98, 1), sh);
    EXPECT_EQ(image.pixel(1, 28), sh);
    EXPECT_EQ(image.pixel(6, 6), sh);
    EXPECT_EQ(image.pixel(93, 6), hi);
    // The face: 84 by 14 from (8, 8), with the rings of the border colour around it.
    QImage face = image.copy(8, 8, 84, 14);
    EXPECT_EQ(spread(face, g).count, 84 * 14);
    EXPECT_EQ(image.pixel(7, 7), sh);
}

TEST(FxLabel, SplashLabelText)
{
    TFxLabel l;
    splashStyle(l, QStringLiteral("Beta 0.90"));
    const QImage image = paint_support::Render(l);
    const QRgb navy = rgb(clNavy), maroon = rgb(clMaroon), hi = rgb(clBtnHighlight), sh = rgb(clBtnShadow);
    std::set<QRgb> colours;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            colours.insert(image.pixel(x, y));
    EXPECT_EQ(colours, (std::set<QRgb>{navy, maroon, hi, sh}));
    for (QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 29), QPoint(99, 29)})
        EXPECT_EQ(image.pixel(corner), navy);
    const Spread text = spread(image, maroon), light = spread(image, hi), dark = spread(image, sh);
    ASSERT_GT(text.count, 20);
    // The light edge is up and left of the text, the dark one down and right.
    EXPECT_LT(light.box.top(), text.box.top());
    EXPECT_LT(light.box.left(), text.box.left());
    EXPECT_GT(dark.box.bottom(), text.box.bottom());
    EXPECT_GT(dark.box.right(), text.box.right());
    // Centred across; the band of one line, as high as "W", centred in the 30 pixels.
    const int h = QFontMetrics(arial(16)).height();
    const int bandTop = (30 - h) / 2;
    EXPECT_GE(light.box.top(), bandTop - 1);
    EXPECT_LE(dark.box.bottom(), bandTop + h);
    EXPECT_LE(std::abs((text.box.left() + text.box.right()) - 99), 3);
}

TEST(FxLabel, TextLayouts)
{
    auto render = [](const QString& caption, const std::function<void(TFxLabel&)>& more = {}) {
        TFxLabel l;
        splashStyle(l, caption);
        if (more)
            more(l);
        return paint_support::Render(l);
    };
    const QRgb maroon = rgb(clMaroon);
    // Only the first line shows.
    EXPECT_EQ(render(QStringLiteral("AB\nCD")), render(QStringLiteral("AB")));
    EXPECT_EQ(render(QStringLiteral("AB\r\nCD")), render(QStringLiteral("AB")));
    // A tab is expanded: the text grows wider than without it.
    EXPECT_GT(spread(render(QStringLiteral("A\tB")), maroon).box.width(),
              spread(render(QStringLiteral("AB")), maroon).box.width() + 8);
    // An ampersand underlines the next letter; two show one ampersand.
    const QImage plain = render(QStringLiteral("AB")), marked = render(QStringLiteral("A&B"));
    const Spread p = spread(plain, maroon), m = spread(marked, maroon);
    EXPECT_GT(m.count, p.count);
    EXPECT_GT(m.box.bottom(), p.box.bottom());
    EXPECT_NE(render(QStringLiteral("A&&B")), marked);
    EXPECT_GT(spread(render(QStringLiteral("A&&B")), maroon).box.width(), p.box.width() + 4);
    // Flat text: no edges at all.
    const QImage flat = render(QStringLiteral("AB"), [](TFxLabel& l) { l.SetTextStyle(components::tsNone); });
    EXPECT_EQ(spread(flat, rgb(clBtnHighlight)).count, 0);
    EXPECT_EQ(spread(flat, rgb(clBtnShadow)).count, 0);
    EXPECT_GT(spread(flat, maroon).count, 10);
    // Recessed: the dark edge is up and left.
    const QImage sunk = render(QStringLiteral("AB"), [](TFxLabel& l) { l.SetTextStyle(components::tsRecessed); });
    EXPECT_LT(spread(sunk, rgb(clBtnShadow)).box.top(), spread(sunk, maroon).box.top());
    // Left and right placement.
    const QImage left = render(QStringLiteral("AB"), [](TFxLabel& l) { l.SetAlignment(taLeftJustify); });
    const QImage right = render(QStringLiteral("AB"), [](TFxLabel& l) { l.SetAlignment(taRightJustify); });
    EXPECT_LE(spread(left, maroon).box.left(), 3);
    EXPECT_GE(spread(right, maroon).box.right(), 95);
}

TEST(FxLabel, FontTallerThanTheFaceStaysCentred)
{
    TFxLabel l;
    splashStyle(l, QStringLiteral("W"));
    l.setFont(arial(60));
    const QImage image = paint_support::Render(l);
    const Spread text = spread(image, rgb(clMaroon));
    ASSERT_GT(text.count, 50);
    // Clipped to the bitmap, with the text on both sides of the middle.
    EXPECT_LT(text.box.top(), 15);
    EXPECT_GT(text.box.bottom(), 15);
}

TEST(FxLabel, WhichChangesRepaint)
{
    TFxLabel l;
    l.show();
    QCoreApplication::processEvents();
    paint_support::PaintCounter paints(&l);
    auto repaints = [&](const std::function<void()>& change) {
        QCoreApplication::processEvents();
        paints.Count = 0;
        change();
        QCoreApplication::processEvents();
        return paints.Count > 0;
    };
    EXPECT_FALSE(repaints([&] { l.SetAlignment(l.Alignment()); }));
    EXPECT_FALSE(repaints([&] { l.SetTextStyle(l.TextStyle()); }));
    EXPECT_FALSE(repaints([&] { l.SetBorderStyle(l.BorderStyle()); }));
    EXPECT_TRUE(repaints([&] { l.SetBevelWidth(l.BevelWidth()); }));
    EXPECT_TRUE(repaints([&] { l.SetBevelInner(l.BevelInner()); }));
    EXPECT_TRUE(repaints([&] { l.SetBevelOuter(l.BevelOuter()); }));
    EXPECT_TRUE(repaints([&] { l.SetBorderWidth(l.BorderWidth()); }));
    EXPECT_TRUE(repaints([&] { l.SetAlignment(taLeftJustify); }));
    EXPECT_TRUE(repaints([&] { l.SetCaption(QStringLiteral("x")); }));
    EXPECT_TRUE(repaints([&] { l.setFont(arial(20)); }));
}

TEST(FxLabel, BitmapFollowsTheSize)
{
    TFxLabel l;
    l.resize(377, 81);
    paint_support::Render(l);
    ASSERT_NE(l.Bitmap(), nullptr);
    EXPECT_EQ(l.Bitmap()->Width(), 377);
    EXPECT_EQ(l.Bitmap()->Height(), 81);
    // Through another effect the label still shows whole.
    const QImage plain = paint_support::Render(l);
    l.SetEffect(35);
    EXPECT_EQ(paint_support::Render(l), plain);
}

} // namespace
