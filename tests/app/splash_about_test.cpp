/*
 * Builds the splash window and the about box and checks them in two ways: first the properties of
 * their controls, then the pixels of a rendered image. The pixel checks count exact colours
 * against low limits, so they show that text and background are painted without depending on the
 * shapes of one font.
 */
#include "app/about_box.h"
#include "app/splash.h"
#include "components/blotter.h"
#include "components/fxlabel.h"

#include <QFontInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using namespace vcl;

QRgb rgb(TColor c) { return ColorToRGB(c).rgb(); }

// Counts exact matches only, so the blended pixels at smoothed letter edges are left out. The
// images are RGB32, whose pixels read as opaque and therefore compare equal to the values from
// rgb().
int count(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

TEST(SplashWindow, BlotterWithThreeLabels)
{
    app::TfrmSplash splash;
    splash.FormCreate(-1);
    EXPECT_EQ(splash.size(), QSize(401, 226));
    // One pixel stays free on each side: 401 - 2 = 399 and 226 - 2 = 224.
    EXPECT_EQ(splash.zubSmoothBlotter1->geometry(), QRect(1, 1, 399, 224));
    EXPECT_EQ(splash.zubSmoothBlotter1->Color(), clNavy);
    EXPECT_EQ(splash.zubSmoothBlotter1->BorderWidth(), 8);
    struct Expect {
        components::TFxLabel* label;
        QString caption;
        QRect rect;
        int pixels;
        bool italic;
    };
    // The label rectangles are relative to the blotter, not to the window. The third caption is
    // taken from the label itself, so for that row the check that it is not empty is the one that
    // counts.
    for (const Expect& e : {Expect{splash.FxLabel1, QStringLiteral("Vornalis"), QRect(12, 28, 377, 81), 64, true},
                            Expect{splash.FxLabel2, QStringLiteral("Beta 0.90"), QRect(144, 116, 100, 30), 16, false},
                            Expect{splash.FxLabel3, splash.FxLabel3->Caption(), QRect(24, 164, 357, 30), 16, false}}) {
        SCOPED_TRACE(e.label->objectName().toStdString());
        EXPECT_EQ(e.label->parentWidget(), splash.zubSmoothBlotter1);
        EXPECT_EQ(e.label->Caption(), e.caption);
        EXPECT_FALSE(e.label->Caption().isEmpty());
        EXPECT_EQ(e.label->geometry(), e.rect);
        EXPECT_EQ(e.label->font().pixelSize(), e.pixels);
        EXPECT_TRUE(e.label->font().bold());
        EXPECT_EQ(e.label->font().italic(), e.italic);
        EXPECT_EQ(e.label->FontColor(), clMaroon);
        EXPECT_EQ(e.label->Color(), clNavy);
        EXPECT_EQ(e.label->BevelOuter(), bvNone);
        EXPECT_EQ(e.label->TextStyle(), components::tsRaised);
        EXPECT_EQ(e.label->Alignment(), taCenter);
        // The splash is never shown here, so isVisible would be false; isVisibleTo asks whether
        // the label would appear along with its window.
        EXPECT_TRUE(e.label->isVisibleTo(&splash));
    }
    // On screen: the blotter's frame, and the labels' maroon text on the navy field.
    QImage shot(splash.size(), QImage::Format_RGB32);
    splash.render(&shot);
    // The leading 1 is the blotter's offset in the window. Both points lie inside its border of 8
    // pixels.
    EXPECT_EQ(shot.pixel(1 + 1, 1 + 100), rgb(clSilver));
    EXPECT_EQ(shot.pixel(1 + 3, 1 + 3), rgb(clOlive));
    // The label's corner (12, 28) plus the blotter's offset of 1 gives (13, 29); the two cuts
    // below are shifted in the same way.
    const QImage title = shot.copy(13, 29, 377, 81);
    EXPECT_GT(count(title, rgb(clMaroon)), 500);
    // More than half of the label's area, 15268 pixels, must remain background.
    EXPECT_GT(count(title, rgb(clNavy)), 377 * 81 / 2);
    EXPECT_GT(count(shot.copy(145, 117, 100, 30), rgb(clMaroon)), 50);
    EXPECT_GT(count(shot.copy(25, 165, 357, 30), rgb(clMaroon)), 50);
}

TEST(AboutBox, EffectLabel)
{
    app::TAboutBox box;
    EXPECT_EQ(box.size(), QSize(246, 193));
    components::TFxLabel* label = box.FxLabel1;
    EXPECT_EQ(label->geometry(), QRect(74, 121, 100, 16));
    EXPECT_EQ(label->Caption(), QStringLiteral("Beta 0.90"));
    EXPECT_EQ(label->Color(), clBtnFace);
    EXPECT_EQ(label->BevelOuter(), bvNone);
    EXPECT_EQ(label->TextStyle(), components::tsRaised);
    EXPECT_EQ(label->font().pixelSize(), 13);
    box.show();
    QImage shot(box.size(), QImage::Format_RGB32);
    box.render(&shot);
    // mapTo turns the label's corner into box coordinates, so the cut is right even if the label
    // sits inside another control.
    const QImage face = shot.copy(label->mapTo(&box, QPoint(0, 0)).x(), label->mapTo(&box, QPoint(0, 0)).y(), 100, 16);
    EXPECT_GT(count(face, rgb(clWindowText)), 20);
    EXPECT_GT(count(face, rgb(clBtnFace)), 100 * 16 / 2);
}

} // namespace
