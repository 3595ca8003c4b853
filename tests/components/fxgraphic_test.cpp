/*
 * Checks picture transitions that copy a source to a destination piece by piece in a different
 * order for each effect number. Most tests call PaintEffect with a canvas that records copies,
 * then turn the recorded rectangles into grid positions and compare order, coverage and repeats.
 * Effects that copy lines or strips are compared by their rectangles instead. Others use the
 * widget itself, to check its setters, its behaviour without a picture and the final image of each
 * effect.
 */
#include "components/fxgraphic.h"
#include "paint_support.h"

#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

using components::PaintEffect;
using paint_support::Copy;
using paint_support::RecordingCanvas;
using vcl::TRect;
using Box = std::pair<int, int>; // (column, row)

// A source bitmap of the given size.
struct Source {
    Source(int w, int h) { bitmap.SetSize(w, h); }
    vcl::TBitmap bitmap;
};

// What one run did: the copies in order, and the number PaintEffect returned. The tests expect
// that number to be 0 where the effect's own order already reaches the whole grid.
struct Painted {
    std::vector<Copy> copies;
    int closed = 0;
};

// Runs one effect on a blank source. Only the rectangles matter to the callers, not the pixels.
Painted run(int effect, int w, int h, int boxWidth)
{
    Source source(w, h);
    RecordingCanvas dest;
    Painted result;
    result.closed = PaintEffect(effect, source.bitmap.Canvas(), dest, boxWidth);
    result.copies = std::move(dest.Copies);
    return result;
}

// The boxes a run copied, in order; a copy that is not exactly one box of the grid fails.
std::vector<Box> boxes(const Painted& run, int w, int h, int bw)
{
    // The grid spans one pixel more than the source each way, so a 14 by 9 source gives 15 by 10.
    const int wc = w + 1, hc = h + 1;
    // Division rounded up, so a partial box at the edge counts. For width 377 and box size 5 it is
    // (378 + 4) / 5 = 76 columns.
    const int cols = (wc + bw - 1) / bw, rows = (hc + bw - 1) / bw;
    std::vector<Box> out;
    for (const Copy& copy : run.copies) {
        EXPECT_EQ(copy.Dest, copy.Src);
        // Columns and rows count from 1: a left edge of 375 with box size 5 gives column 76.
        const int c = copy.Src.Left / bw + 1, r = copy.Src.Top / bw + 1;
        // The right and bottom edges are cut at the grid's end, so column 76 runs from 375 to 378
        // and not to 380.
        const TRect expected{bw * (c - 1), bw * (r - 1), std::min(bw * c, wc), std::min(bw * r, hc)};
        EXPECT_TRUE(c >= 1 && c <= cols && r >= 1 && r <= rows && copy.Src == expected)
            << "copy outside the grid at " << copy.Src.Left << "," << copy.Src.Top << " - " << copy.Src.Right << ","
            << copy.Src.Bottom;
        out.emplace_back(c, r);
    }
    return out;
}

TEST(FxGraphic, SettersClampAndDoNotRepaint)
{
    components::TFXGraphic g;
    EXPECT_EQ(g.Effect(), 0);
    EXPECT_EQ(g.BoxWidth(), 5);
    g.resize(20, 20);
    g.show();
    QCoreApplication::processEvents();
    // The first paint is handled before counting starts, so it isn't taken for one caused by a
    // setter.
    paint_support::PaintCounter paints(&g);
    const std::pair<int, int> effects[] = {{42, 41}, {255, 41}, {41, 41}, {7, 7}};
    for (auto [in, out] : effects) {
        g.SetEffect(in);
        EXPECT_EQ(g.Effect(), out) << in;
    }
    const std::pair<int, int> widths[] = {{0, 2}, {1, 2}, {2, 2}, {9, 9}};
    for (auto [in, out] : widths) {
        g.SetBoxWidth(in);
        EXPECT_EQ(g.BoxWidth(), out) << in;
    }
    // Qt delays a requested repaint until events are handled; without this call the count would be
    // 0 even if a setter had asked for one.
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.Count, 0);
}

TEST(FxGraphic, WithoutSourcePaintsNothing)
{
    components::TFXGraphic g;
    g.resize(12, 7);
    g.UpdateCanvases();
    // No Picture was set, so there is nothing to copy from, and the image must keep the background
    // colour (1, 2, 3) all over.
    EXPECT_EQ(g.SourceCanvas, nullptr);
    const QImage image = paint_support::Render(g);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), QColor(1, 2, 3).rgb());
}

TEST(FxGraphic, GridOfTheLabelSize)
{
    // 377 by 81 with box size 5: 76 by 17 boxes, the last one 3 by 2 pixels.
    Painted r = run(1, 377, 81, 5);
    auto b = boxes(r, 377, 81, 5);
    ASSERT_EQ(b.size(), 76u * 17u);
    EXPECT_EQ(b.back(), Box(76, 17));
    EXPECT_EQ(r.copies.back().Src, (TRect{375, 80, 378, 82}));
    EXPECT_EQ(r.closed, 0);
    // Box size 2: 189 by 41.
    Painted r2 = run(3, 377, 81, 2);
    auto b2 = boxes(r2, 377, 81, 2);
    // The grid of 378 by 82 divides evenly by 2, so there are no partial boxes here.
    ASSERT_EQ(b2.size(), 189u * 41u);
    EXPECT_EQ(b2.back(), Box(189, 41));
    // Effect 0: one copy of the picture, no grid.
    Painted r0 = run(0, 377, 81, 5);
    ASSERT_EQ(r0.copies.size(), 1u);
    // The single copy has the source's own size, 377 by 81, without the extra pixel of the grid.
    EXPECT_EQ(r0.copies[0].Src, (TRect{0, 0, 377, 81}));
    EXPECT_EQ(r0.copies[0].Dest, (TRect{0, 0, 377, 81}));
}

// On a grid of 3 columns and 2 rows (a 14 by 9 source, box size 5).
TEST(FxGraphic, OrdersOnASmallGrid)
{
    // Each entry lists boxes as (column, row) in the exact order of copying, repeats included.
    // Effect 10, for example, takes the boxes whose column and row add up to an even number first,
    // then the odd ones. Effect 18 goes by diagonals: sum 2, then 3, 4 and 5.
    const std::map<int, std::vector<Box>> cases = {
        {1, {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}},
        {2, {{3, 1}, {3, 2}, {2, 1}, {2, 2}, {1, 1}, {1, 2}}},
        {3, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}},
        {4, {{1, 2}, {2, 2}, {3, 2}, {1, 1}, {2, 1}, {3, 1}}},
        // Half(3) is 2: the middle column comes twice, then the outer ones again.
        {5, {{1, 1}, {1, 2}, {3, 1}, {3, 2}, {2, 1}, {2, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {1, 1}, {1, 2}}},
        {6, {{2, 1}, {2, 2}, {1, 1}, {1, 2}, {3, 1}, {3, 2}}},
        {7, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 2}, {2, 2}, {3, 2}, {1, 1}, {2, 1}, {3, 1}}},
        {8, {{1, 1}, {2, 1}, {3, 1}, {1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}},
        {9, {{1, 1}, {3, 2}, {2, 1}, {2, 2}, {3, 1}, {1, 2}}},
        {10, {{1, 1}, {2, 2}, {3, 1}, {1, 2}, {2, 1}, {3, 2}}},
        {11, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}},
        {12, {{1, 1}, {3, 1}, {1, 2}, {3, 2}, {2, 1}, {2, 2}}},
        {13, {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {2, 2}, {1, 2}}},
        {14, {{1, 1}, {3, 1}, {1, 2}, {3, 2}, {2, 2}, {2, 1}}},
        {18, {{1, 1}, {2, 1}, {1, 2}, {3, 1}, {2, 2}, {3, 2}}},
        {19, {{1, 2}, {1, 1}, {2, 2}, {2, 1}, {3, 2}, {3, 1}}},
        {20, {{3, 1}, {2, 1}, {3, 2}, {1, 1}, {2, 2}, {1, 2}}},
        {21, {{3, 2}, {3, 1}, {2, 2}, {2, 1}, {1, 2}, {1, 1}}},
        {22, {{1, 1}, {3, 2}, {2, 1}, {1, 2}, {3, 1}, {2, 2}, {3, 1}, {2, 2}, {2, 1}, {1, 2}, {3, 2}, {1, 1}}},
        {23, {{3, 1}, {1, 2}, {2, 1}, {3, 2}, {1, 1}, {2, 2}, {1, 1}, {2, 2}, {2, 1}, {3, 2}, {1, 2}, {3, 1}}},
        // m = 2: one side runs 3, 2 and then repeats 2; the other 3, 4, 5.
        {24, {{2, 1}, {1, 2}, {2, 1}, {1, 2}, {1, 1}, {3, 1}, {2, 2}, {1, 1}, {3, 2}}},
        {36, {{1, 1}, {3, 1}, {2, 2}, {2, 1}, {1, 2}, {3, 2}}},
        {38, {{2, 2}, {2, 1}, {3, 1}, {3, 2}, {1, 2}, {1, 1}}},
        {39, {{1, 1}, {2, 1}, {3, 1}, {3, 1}, {3, 2}, {3, 2}, {2, 2}, {1, 2}, {1, 2}, {1, 1}}},
        {40, {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {2, 2}, {1, 2}}},
        {41, {{1, 1}, {1, 2}, {3, 1}, {3, 2}, {2, 2}, {2, 1}}},
    };
    for (const auto& [effect, expected] : cases) {
        const Painted r = run(effect, 14, 9, 5);
        EXPECT_EQ(boxes(r, 14, 9, 5), expected) << components::FxEffectNames[effect];
        EXPECT_EQ(r.closed, 0) << effect;
    }
}

TEST(FxGraphic, LinesAndStrips)
{
    // 14 by 9, box size 5: Wc 15, Hc 10.
    auto ys = [](const Painted& r) {
        // Collects the top of each line after checking that it is one pixel high and spans the
        // whole grid width from 0 to 15.
        std::vector<int> out;
        for (const Copy& c : r.copies) {
            EXPECT_EQ(c.Src, c.Dest);
            EXPECT_EQ(c.Src.Bottom, c.Src.Top + 1);
            EXPECT_EQ(c.Src.Left, 0);
            EXPECT_EQ(c.Src.Right, 15);
            out.push_back(c.Src.Top);
        }
        return out;
    };
    // Lines are taken five apart, starting at 0, then at 1 and so on up to 4. The end is included:
    // 10 is copied although the grid's last row is 9.
    EXPECT_EQ(ys(run(15, 14, 9, 5)), (std::vector<int>{0, 5, 10, 1, 6, 2, 7, 3, 8, 4, 9}));
    const Painted h = run(16, 14, 9, 5);
    std::vector<int> xs;
    for (const Copy& c : h.copies) {
        EXPECT_EQ(c.Src, (TRect{c.Src.Left, 0, c.Src.Left + 1, 10}));
        xs.push_back(c.Src.Left);
    }
    // The same pattern across, again with the end included, so column 15 follows 10 in the first
    // pass.
    EXPECT_EQ(xs, (std::vector<int>{0, 5, 10, 15, 1, 6, 11, 2, 7, 12, 3, 8, 13, 4, 9, 14}));
    // Double blind: a column then a line for each v while either side still reaches it.
    const Painted d = run(17, 14, 9, 5);
    // The values of v go from 0 to 15, set by the longer side, and each gives two copies.
    ASSERT_EQ(d.copies.size(), 2u * 16u);
    // The first pass takes v = 0, 5, 10, 15, so its fourth pair is copies 6 and 7. The line at 15
    // is made although the height ends at 10.
    EXPECT_EQ(d.copies[6].Src, (TRect{15, 0, 16, 10}));
    EXPECT_EQ(d.copies[7].Src, (TRect{0, 15, 15, 16}));
    // Screen drip: source strip r onto destination strips 1..r, from the bottom strip up.
    const Painted s = run(37, 14, 9, 5);
    const TRect s1{0, 0, 15, 5}, s2{0, 5, 15, 10};
    // Two strips give 2 + 1 copies. Strip 2 first lands on both places, and then strip 1 covers
    // the upper one, so the picture ends up right. Source and destination differ, so the box check
    // can't be used for this effect.
    ASSERT_EQ(s.copies.size(), 3u);
    EXPECT_EQ(s.copies[0].Src, s2);
    EXPECT_EQ(s.copies[0].Dest, s1);
    EXPECT_EQ(s.copies[1].Src, s2);
    EXPECT_EQ(s.copies[1].Dest, s2);
    EXPECT_EQ(s.copies[2].Src, s1);
    EXPECT_EQ(s.copies[2].Dest, s1);
}

// Grid sizes (columns, rows) made with box size 2 from a source of 2c-1 by 2r-1 pixels.
const std::vector<std::pair<int, int>> gridSizes = {
    {1, 1}, {1, 2}, {2, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 3}, {4, 5}, {5, 4}, {6, 9},
    {9, 6}, {8, 8}, {13, 3}, {3, 13}, {16, 11}, {76, 17}, {17, 76}, {252, 3}, {3, 252},
};

TEST(FxGraphic, EveryBoxArrivesOnGridsOfEverySize)
{
    // Effects whose own order reaches every box, and those of them that reach each just once.
    const std::set<int> reachAll = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 18, 19, 20, 21,
                                    22, 23, 24, 26, 33, 34, 35, 36, 38, 40, 41};
    // Effect 34 reaches all boxes but is absent here, as its columns and rows cross and copy each
    // box twice.
    const std::set<int> once = {1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 18, 19, 20, 21, 35, 36, 38, 40, 41};
    for (auto [cols, rows] : gridSizes) {
        // With the extra pixel the width is 2 * cols, which box size 2 divides into exactly cols
        // columns; the rows work the same way.
        const int w = 2 * cols - 1, h = 2 * rows - 1;
        for (int effect = 1; effect < components::FxEffectCount; ++effect) {
            // These four copy lines or strips, which the box check would report as outside the
            // grid.
            if (effect == 15 || effect == 16 || effect == 17 || effect == 37)
                continue;
            const Painted r = run(effect, w, h, 2);
            std::map<Box, int> seen;
            for (const Box& b : boxes(r, w, h, 2))
                ++seen[b];
            // This holds for each remaining effect, also for those whose own order leaves gaps, so
            // the finished run must have filled them.
            EXPECT_EQ(seen.size(), static_cast<size_t>(cols) * rows) << "effect " << effect << " on " << cols << "x" << rows;
            if (reachAll.count(effect)) {
                EXPECT_EQ(r.closed, 0) << "effect " << effect << " on " << cols << "x" << rows;
            }
            if (once.count(effect)) {
                // As many copies as distinct boxes means that no box came twice.
                EXPECT_EQ(r.copies.size(), seen.size()) << "effect " << effect << " on " << cols << "x" << rows;
            }
        }
    }
}

TEST(FxGraphic, RandomLinesCopyWholeColumnsAndRows)
{
    // 6 columns and 4 rows: ten lines, each copied whole in its own direction.
    for (int round = 0; round < 5; ++round) {
        const Painted r = run(34, 11, 7, 2);
        const auto b = boxes(r, 11, 7, 2);
        // Six columns of 4 boxes and four rows of 6 make 48 copies, twice the 24 boxes.
        ASSERT_EQ(b.size(), 6u * 4u * 2u);
        std::set<std::pair<char, int>> lines;
        size_t i = 0;
        while (i < b.size()) {
            // Two boxes in the same column at rows 1 and 2 start a column; a row would go on to
            // the next column instead. The index moves on by a whole line, so it stays at the
            // start of one.
            if (i + 1 < b.size() && b[i + 1].first == b[i].first && b[i].second == 1 && b[i + 1].second == 2) {
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(b[i + k], Box(b[i].first, k + 1));
                // The insert fails for a line already seen, so a repeated column or row is
                // reported.
                EXPECT_TRUE(lines.insert({'c', b[i].first}).second);
                i += 4;
            } else {
                for (int k = 0; k < 6; ++k)
                    ASSERT_EQ(b[i + k], Box(k + 1, b[i].second)) << "round " << round;
                EXPECT_TRUE(lines.insert({'r', b[i].second}).second);
                i += 6;
            }
        }
        EXPECT_EQ(lines.size(), 10u);
    }
}

TEST(FxGraphic, RandomBlocksChangeOrder)
{
    components::InitFxImage();
    const auto first = boxes(run(35, 11, 9, 2), 11, 9, 2);
    const auto second = boxes(run(35, 11, 9, 2), 11, 9, 2);
    // Both runs must cover the same 6 by 5 boxes. The sets ignore the order, which the next check
    // compares.
    EXPECT_EQ(std::set<Box>(first.begin(), first.end()), std::set<Box>(second.begin(), second.end()));
    EXPECT_NE(first, second);
}

TEST(FxGraphic, LargeGridsAreWhole)
{
    // Beyond 8-bit counts: 300 by 260 boxes.
    const Painted r = run(1, 599, 519, 2);
    // Both counts exceed 255, so a counter of 8 bits would wrap and lose boxes.
    EXPECT_EQ(r.copies.size(), 300u * 260u);
    EXPECT_EQ(r.copies.back().Src, (TRect{598, 518, 600, 520}));
    EXPECT_EQ(run(35, 599, 519, 2).copies.size(), 300u * 260u);
}

TEST(FxGraphic, EveryEffectPutsThePictureOnScreen)
{
    vcl::TBitmap bitmap;
    bitmap.SetSize(37, 23);
    {
        // Red is 7 * x, at most 252, and green is 11 * y, at most 242, so neither wraps and no two
        // pixels have the same colour. A piece copied to the wrong place therefore changes the
        // image.
        QPainter* p = bitmap.Canvas().Painter();
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                p->fillRect(x, y, 1, 1, QColor((x * 7) % 256, (y * 11) % 256, (x * y) % 256));
    }
    vcl::TPicture picture;
    picture.SetBitmap(bitmap);
    components::TFXGraphic g;
    g.resize(37, 23);
    // The widget gets only a pointer. The picture is declared before it and so outlives it.
    g.Picture = &picture;
    // Comes after Picture is set, so that the widget has a source canvas to paint from.
    g.UpdateCanvases();
    const QImage expected = picture.Bitmap()->Image();
    // The grid is 38 by 24 here, so sizes 5 and 9 leave partial boxes at the edges, while 2 fits
    // exactly.
    for (int box : {2, 5, 9}) {
        g.SetBoxWidth(box);
        for (int effect = 0; effect < components::FxEffectCount; ++effect) {
            g.SetEffect(effect);
            const QImage shown = paint_support::Render(g);
            EXPECT_EQ(shown, expected) << components::FxEffectNames[effect] << " box " << box;
        }
    }
}

} // namespace
