/*
 * Paints a picture by copying it in pieces, in an order chosen by the effect number. paintEvent
 * binds the control's canvas to a painter and calls Paint, which hands both canvases to
 * PaintEffect; that builds a Grid over the source's clip rectangle and lets runOrder walk it.
 * Boxes are numbered from 1 by column and row, and Grid drops numbers outside its range, so the
 * orders may overshoot. A run finishes within one paint call, with no delay between steps.
 */
#include "fxgraphic.h"

#include "vcl/guard.h"

#include <QPainter>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace components {

// The index is the effect number, so the order must match the cases of runOrder.
const char* const FxEffectNames[FxEffectCount] = {
    "No effect", "Left To Right", "Right To Left", "Top To Bottom", "Bottom To Top",
    "Horizontal Wipe In", "Horizontal Wipe Out", "Vertical Wipe In", "Vertical Wipe Out",
    "Horizontal Interlace", "Vertical Interlace", "Horizontal Double Pass", "Vertical Double Pass",
    "Horizontal Double Pass 2", "Vertical Double Pass 2", "Vertical Blind", "Horizontal Blind",
    "Double Blind", "Diagonal TL-BR", "Diagonal BL-TR", "Diagonal TR-BL", "Diagonal BR-TL",
    "Double Diagonal TL-BR", "Double Diagonal TR-BL", "Diagonal Out TL-BR", "Diagonal Out TR-BL",
    "Diagonal Quad", "Vertical Stripes", "Horizontal Stripes", "Vertical Big Stripes",
    "Horizontal Big Stripes", "Kaleidoscope", "Double Wipe Out", "Double Wipe In", "Random Lines",
    "Random Block", "Checkerboard", "Screen Drip", "Spray", "Swirl In", "Horizontal Snake",
    "Vertical Snake",
};

namespace {

std::mt19937& generator()
{
    static std::mt19937 g;
    return g;
}

// A uniform whole number in 0..n-1.
int random(int n)
{
    return std::uniform_int_distribution<int>(0, n - 1)(generator());
}

// n / d rounded to the nearest whole number, halves to even.
int rounded(int n, double d)
{
    // 5 / 2.0 = 2.5 gives 2 and 7 / 2.0 = 3.5 gives 4, so twice the half may fall short of an odd
    // count or exceed it.
    return static_cast<int>(std::nearbyint(n / d));
}
int half(int n) { return rounded(n, 2.0); }

// The box grid of one paint. Counts are plain ints, so grids of any size are handled.
class Grid {
public:
    // boxWidth must be at least 1, as it divides here. Counts are rounded up: a clip rectangle
    // from 0 to 100 gives wc = 101, and bw = 5 makes (101 + 4) / 5 = 21 columns.
    Grid(vcl::TCanvas& source, vcl::TCanvas& dest, int boxWidth) : m_src(source), m_dst(dest), bw(boxWidth)
    {
        const vcl::TRect r = source.ClipRect();
        wc = r.Right - r.Left + 1;
        hc = r.Bottom - r.Top + 1;
        cols = (wc + bw - 1) / bw;
        rows = (hc + bw - 1) / bw;
        m_done.assign(static_cast<size_t>(cols) * rows, false);
    }

    bool inside(int c, int r) const { return c >= 1 && c <= cols && r >= 1 && r <= rows; }

    void box(int c, int r)
    {
        if (!inside(c, r))
            return;
        // min cuts the last column and row off at the picture's edge.
        const vcl::TRect b{bw * (c - 1), bw * (r - 1), std::min(bw * c, wc), std::min(bw * r, hc)};
        m_dst.CopyRect(b, m_src, b);
        m_done[static_cast<size_t>(r - 1) * cols + (c - 1)] = true;
    }
    // Leaves m_done alone, so close() would treat what is copied here as missing.
    void copy(const vcl::TRect& dest, const vcl::TRect& src) { m_dst.CopyRect(dest, m_src, src); }
    vcl::TRect strip(int r) const { return vcl::TRect{0, bw * (r - 1), wc, std::min(bw * r, hc)}; }

    void column(int c, bool upwards = false)
    {
        for (int r = 1; r <= rows; ++r)
            box(c, upwards ? rows + 1 - r : r);
    }
    void row(int r, bool leftwards = false)
    {
        for (int c = 1; c <= cols; ++c)
            box(leftwards ? cols + 1 - c : c, r);
    }
    // The boxes with c + r = d, from the top right end towards the bottom left, kept within
    // columns c0..c1 and rows r0..r1.
    void anti(int d, int c0, int c1, int r0, int r1)
    {
        // The limits keep the row d - c within r0..r1. With 4 columns, 3 rows and d = 5, c runs
        // from 4 down to 2: boxes (4,1), (3,2), (2,3).
        for (int c = std::min(c1, d - r0); c >= std::max(c0, d - r1); --c)
            box(c, d - c);
    }
    void anti(int d) { anti(d, 1, cols, 1, rows); }
    // The boxes with c - r = e, from the top left end towards the bottom right.
    void diag(int e)
    {
        for (int r = std::max(1, 1 - e); r <= rows && r + e <= cols; ++r)
            box(r + e, r);
    }
    // From (c, r) towards the bottom right to the edge of the grid.
    void diagFrom(int c, int r)
    {
        for (; c <= cols && r <= rows; ++c, ++r)
            box(c, r);
    }

    // Copies the boxes no step reached; returns how many.
    int close()
    {
        int added = 0;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                if (!m_done[static_cast<size_t>(r - 1) * cols + (c - 1)]) {
                    box(c, r);
                    ++added;
                }
        return added;
    }

private:
    vcl::TCanvas& m_src;
    vcl::TCanvas& m_dst;
    std::vector<bool> m_done;

public:
    int bw, wc, hc, cols, rows;
};

// Two or more sequences of lines in lockstep: step k draws line min(k, length - 1) of each.
template<class... Seq>
void lockstep(int steps, Seq&&... seq)
{
    // The comma fold calls the sequences from left to right within a step. A shorter sequence has
    // to limit its index itself.
    for (int k = 0; k < steps; ++k)
        (seq(k), ...);
}

// Splits the grid at column hc and row hr and works inwards from the four corners at once. For 8
// columns and 6 rows, hc = 4 and hr = 3 give lenTL = 6, lenBR = 8, lenTR = 7 and needBL = 7, so 8
// steps run.
void diagonalQuad(Grid& g)
{
    const int hc = half(g.cols), hr = half(g.rows);
    // TL and BR: anti-diagonals kept inside their quarters.
    const int lenTL = std::max(0, hc + hr - 1);
    const int lenBR = std::max(0, g.cols + g.rows - (hc + hr) + 1);
    // TR: starts on the top row at columns Cols down to hc, then on column hc at rows 2..hr.
    const int topStarts = std::max(0, g.cols - hc + 1);
    const int lenTR = topStarts + std::max(0, hr - 1);
    // BL: starts on the left column at rows Rows up to hr, then on row hr at columns 2..Cols.
    const int leftStarts = std::max(0, g.rows - hr + 1);
    const int lenBL = leftStarts + std::max(0, g.cols - 1);
    // Steps until the BL lines start at column hc on row hr: with 8 columns and 6 rows, 4 rows
    // plus columns 2 to 4 make 7.
    const int needBL = hc <= 1 ? 1 : leftStarts + hc - 1;
    const int steps = std::max({lenTL, lenBR, lenTR, std::min(needBL, lenBL)});
    // Holds a finished sequence at its last line. A length of 0 would give -1, hence the tests for
    // empty sequences below.
    auto at = [](int k, int len) { return std::min(k, len - 1); };
    lockstep(
        steps,
        [&](int k) {
            if (lenTL > 0)
                g.anti(2 + at(k, lenTL), 1, hc, 1, hr);
        },
        [&](int k) {
            if (lenBR > 0)
                g.anti(g.cols + g.rows - at(k, lenBR), hc, g.cols, hr, g.rows);
        },
        [&](int k) {
            if (lenTR == 0)
                return;
            const int i = at(k, lenTR);
            if (i < topStarts)
                g.diagFrom(g.cols - i, 1);
            else
                g.diagFrom(hc, 2 + (i - topStarts));
        },
        [&](int k) {
            if (lenBL == 0)
                return;
            const int i = at(k, lenBL);
            if (i < leftStarts)
                g.diagFrom(1, g.rows - i);
            else
                g.diagFrom(2 + (i - leftStarts), hr);
        });
}

void randomLines(Grid& g)
{
    // Entries: kind (0 column, 1 row) and number.
    std::vector<std::pair<int, int>> list;
    list.reserve(static_cast<size_t>(g.cols) + g.rows);
    for (int c = 1; c <= g.cols; ++c)
        list.emplace_back(0, c);
    for (int r = 1; r <= g.rows; ++r)
        list.emplace_back(1, r);
    // Columns and rows share one list, so they mix at random. By the end each box has been copied
    // twice, with its column and with its row.
    while (!list.empty()) {
        const int i = random(static_cast<int>(list.size()));
        const auto [kind, n] = list[i];
        kind == 0 ? g.column(n) : g.row(n);
        // Any order of the entries left keeps the choice uniform.
        list[i] = list.back();
        list.pop_back();
    }
}

void randomBlock(Grid& g)
{
    std::vector<std::pair<int, int>> list;
    list.reserve(static_cast<size_t>(g.cols) * g.rows);
    for (int c = 1; c <= g.cols; ++c)
        for (int r = 1; r <= g.rows; ++r)
            list.emplace_back(c, r);
    while (!list.empty()) {
        const int i = random(static_cast<int>(list.size()));
        g.box(list[i].first, list[i].second);
        list[i] = list.back();
        list.pop_back();
    }
}

// Loops may run past the grid or visit a box twice, which box() tolerates. In the box orders, what
// they miss is left for close(). PaintEffect handles 0 itself.
void runOrder(int effect, Grid& g)
{
    const int C = g.cols, R = g.rows;
    switch (effect) {
    case 1: for (int c = 1; c <= C; ++c) g.column(c); break;
    case 2: for (int c = C; c >= 1; --c) g.column(c); break;
    case 3: for (int r = 1; r <= R; ++r) g.row(r); break;
    case 4: for (int r = R; r >= 1; --r) g.row(r); break;
    case 5:
        // With C = 5, h is 2 and the pairs are 1 and 5, 2 and 4, 3 and 3.
        for (int i = 0, h = half(C); i <= h; ++i) { g.column(i + 1); g.column(C - i); }
        break;
    case 6:
        for (int i = half(C); i <= C; ++i) { g.column(i); if (C - i >= 1) g.column(C - i); }
        break;
    case 7:
        for (int i = 0, h = half(R); i <= h; ++i) { g.row(i + 1); g.row(R - i); }
        break;
    case 8:
        for (int i = half(R); i <= R; ++i) { g.row(i); if (R - i >= 1) g.row(R - i); }
        break;
    case 9:
        for (int c = 1; c <= C; ++c)
            for (int r = 1; r <= R; r += 2) { g.box(c, r); if (r < R) g.box(C + 1 - c, r + 1); }
        break;
    case 10:
        for (int r = 1; r <= R; ++r)
            for (int c = 1; c <= C; c += 2) { g.box(c, r); if (c < C) g.box(c + 1, R + 1 - r); }
        break;
    case 11: case 13:
        for (int c = 1; c <= C; ++c) for (int r = 1; r <= R; r += 2) g.box(c, r);
        for (int i = 1; i <= C; ++i) {
            const int c = effect == 11 ? i : C + 1 - i;
            for (int r = 2; r <= R; r += 2) g.box(c, r);
        }
        break;
    case 12: case 14:
        for (int r = 1; r <= R; ++r) for (int c = 1; c <= C; c += 2) g.box(c, r);
        for (int i = 1; i <= R; ++i) {
            const int r = effect == 12 ? i : R + 1 - i;
            for (int c = 2; c <= C; c += 2) g.box(c, r);
        }
        break;
    case 15:
        for (int i = 1; i <= g.bw; ++i)
            for (int y = i - 1; y <= g.hc; y += g.bw) g.copy({0, y, g.wc, y + 1}, {0, y, g.wc, y + 1});
        break;
    case 16:
        for (int i = 1; i <= g.bw; ++i)
            for (int x = i - 1; x <= g.wc; x += g.bw) g.copy({x, 0, x + 1, g.hc}, {x, 0, x + 1, g.hc});
        break;
    case 17:
        for (int i = 1; i <= g.bw; ++i)
            for (int v = i - 1; v <= g.hc || v <= g.wc; v += g.bw) {
                g.copy({v, 0, v + 1, g.hc}, {v, 0, v + 1, g.hc});
                g.copy({0, v, g.wc, v + 1}, {0, v, g.wc, v + 1});
            }
        break;
    // d = c + r is 2 at the top left box and C + R at the bottom right one.
    case 18: for (int d = 2; d <= C + R; ++d) g.anti(d); break;
    case 19: for (int e = 1 - R; e <= C - 1; ++e) g.diag(e); break;
    case 20: for (int e = C - 1; e >= 1 - R; --e) g.diag(e); break;
    case 21: for (int d = C + R; d >= 2; --d) g.anti(d); break;
    case 22:
        lockstep(C + R - 1, [&](int k) { g.anti(2 + k); }, [&](int k) { g.anti(C + R - k); });
        break;
    case 23:
        lockstep(C + R - 1, [&](int k) { g.diag(C - 1 - k); }, [&](int k) { g.diag(1 - R + k); });
        break;
    case 24: {
        // Both sequences start on d = m + 1 and move apart. C = 8 and R = 6 give m = 6: d goes
        // from 7 down to 2 and from 7 up to 14.
        const int m = std::min(C, R);
        const int lenA = m, lenB = C + R - m;
        lockstep(std::max(lenA, lenB), [&](int k) { g.anti(std::max(m + 1 - k, 2)); },
                 [&](int k) { g.anti(std::min(m + 1 + k, C + R)); });
        break;
    }
    case 25: {
        const int m = std::min(C, R), k0 = C - m - 1;
        const int lenA = std::max(0, k0 + R), lenB = std::max(0, C - k0);
        lockstep(
            std::max(lenA, lenB),
            [&](int k) { if (lenA > 0) g.diag(std::max(k0 - k, 1 - R)); },
            [&](int k) { if (lenB > 0) g.diag(std::min(k0 + k, C - 1)); });
        break;
    }
    case 26: diagonalQuad(g); break;
    case 27: {
        // Four stripes of q columns, filled alternately downwards and upwards. C = 10 gives q = 2
        // and leaves columns 9 and 10 to close(); C = 11 gives q = 3, and box() drops the twelfth
        // column.
        const int q = rounded(C, 4.0);
        for (int r = 1; r <= R; ++r)
            for (int j = 1; j <= q; ++j) {
                g.box(j, r); g.box(j + q, R + 1 - r); g.box(j + 2 * q, r); g.box(j + 3 * q, R + 1 - r);
            }
        break;
    }
    case 28: {
        const int q = rounded(R, 4.0);
        for (int c = 1; c <= C; ++c)
            for (int j = 1; j <= q; ++j) {
                g.box(c, j); g.box(C + 1 - c, j + q); g.box(c, j + 2 * q); g.box(C + 1 - c, j + 3 * q);
            }
        break;
    }
    case 29: {
        const int q = half(C);
        for (int r = 1; r <= R; ++r) for (int j = 1; j <= q; ++j) { g.box(j, r); g.box(j + q, R + 1 - r); }
        break;
    }
    case 30: {
        const int q = half(R);
        for (int c = 1; c <= C; ++c) for (int j = 1; j <= q; ++j) { g.box(c, j); g.box(C + 1 - c, j + q); }
        break;
    }
    case 31: {
        const int hc = half(C), hr = half(R);
        // The left half fills downwards, the right half upwards. The extra row serves an odd R: R
        // = 5 gives hr = 2, and r = 3 reaches row 5.
        for (int r = 1; r <= hr + 1; ++r)
            for (int c = 1; c <= hc; ++c) {
                g.box(c, r); g.box(c, r + hr); g.box(c + hc, R + 1 - r - hr); g.box(c + hc, R + 1 - r);
            }
        break;
    }
    case 32: {
        const int t = rounded(R, 3.0), hc = half(C);
        // The middle band opens from the centre columns outwards before the rows above and below
        // follow. R = 10 gives t = 3: rows 3 to 6, then 3 up to 1 and 7 down to 9, with row 10
        // left to close().
        for (int i = 1; i <= hc; ++i)
            for (int r = t; r <= 2 * t; ++r) { g.box(hc + 1 - i, r); g.box(hc + i, r); }
        for (int i = 1; i <= t; ++i)
            for (int c = 1; c <= C; ++c) { g.box(c, t + 1 - i); g.box(c, 2 * t + i); }
        break;
    }
    case 33: {
        const int t = rounded(R, 3.0), hc = half(C);
        for (int i = 1; i <= t; ++i)
            for (int c = 1; c <= C; ++c) { g.box(c, i); g.box(c, R + 1 - i); }
        for (int i = 1; i <= hc + 1; ++i)
            for (int r = t; r <= 2 * t + 1; ++r) { g.box(i, r); g.box(C + 1 - i, r); }
        break;
    }
    case 34: randomLines(g); break;
    case 35: randomBlock(g); break;
    case 36:
        for (int pass = 0; pass < 2; ++pass)
            for (int r = 1; r <= R; ++r)
                for (int c = 1; c <= C; ++c)
                    if ((c + r) % 2 == pass) g.box(c, r);
        break;
    case 37:
        // Strip r of the source is spread over strips 1 to r. Strip j is written last at r = j,
        // with its own part of the picture; counting r upwards would leave strip R everywhere.
        for (int r = R; r >= 1; --r)
            for (int j = 1; j <= r; ++j) g.copy(g.strip(j), g.strip(r));
        break;
    case 38: {
        static constexpr int order[9][2] = {{2, 2}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}, {1, 1}};
        // The nine pairs are the column and row offsets within a 3 × 3 cell, each used once, so
        // every box is copied once.
        for (const auto& [a, b] : order)
            for (int c = a; c <= C; c += 3)
                for (int r = b; r <= R; r += 3) g.box(c, r);
        break;
    }
    case 39:
        // Each turn copies one ring clockwise from its top left corner. With C = 5 the loop stops
        // when left and right are both 3, and what remains of that column falls to close().
        for (int left = 1, right = C, top = 1, bottom = R; left < right; ++left, --right, ++top, --bottom) {
            for (int c = left; c <= right; ++c) g.box(c, top);
            for (int r = top; r <= bottom; ++r) g.box(right, r);
            for (int c = right; c >= left; --c) g.box(c, bottom);
            for (int r = bottom; r >= top; --r) g.box(left, r);
        }
        break;
    case 40:
        for (int r = 1; r <= R; r += 2) g.row(r);
        for (int r = 2; r <= R; r += 2) g.row(r, true);
        break;
    case 41:
        for (int c = 1; c <= C; c += 2) g.column(c);
        for (int c = 2; c <= C; c += 2) g.column(c, true);
        break;
    default: break;
    }
}

} // namespace

int PaintEffect(std::uint8_t effect, vcl::TCanvas& source, vcl::TCanvas& dest, std::uint8_t boxWidth)
{
    if (effect == 0) {
        const vcl::TRect r = source.ClipRect();
        dest.CopyRect(r, source, r);
        return 0;
    }
    // A width of 0 would divide by zero in Grid, and an effect above 41 is drawn as 41.
    Grid grid(source, dest, std::max<int>(boxWidth, 1));
    runOrder(std::min<int>(effect, FxEffectCount - 1), grid);
    // Lines and strips always reach the whole picture; some box orders leave boxes out, and the
    // control is opaque, so those are copied last.
    switch (effect) {
    // These copy through Grid::copy, which sets no done flags; close() would copy the whole grid
    // again and count it.
    case 15: case 16: case 17: case 37: return 0;
    default: return grid.close();
    }
}

void InitFxImage()
{
    generator().seed(static_cast<unsigned>(QTime::currentTime().msecsSinceStartOfDay()));
}

TFXGraphic::TFXGraphic(QWidget* owner) : QWidget(owner)
{
    // Qt does not erase an opaque widget before a paint event, so pixels left uncopied could keep
    // stale content.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TFXGraphic::~TFXGraphic() = default;

void TFXGraphic::SetEffect(std::uint8_t value)
{
    m_effect = std::min<std::uint8_t>(value, FxEffectCount - 1);
}

void TFXGraphic::SetBoxWidth(std::uint8_t value)
{
    m_boxWidth = std::max<std::uint8_t>(value, 2);
}

void TFXGraphic::UpdateCanvases()
{
    vcl::TBitmap* bitmap = Picture ? Picture->Bitmap() : nullptr;
    // Borrowed from the picture's bitmap: the pointer is good only while that bitmap lives, so a
    // replaced bitmap needs a new call.
    SourceCanvas = bitmap ? &bitmap->Canvas() : nullptr;
    DestCanvas = &m_canvas;
}

void TFXGraphic::Paint()
{
    if (SourceCanvas && DestCanvas)
        PaintEffect(m_effect, *SourceCanvas, *DestCanvas, m_boxWidth);
}

void TFXGraphic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_canvas.Bind(&painter, vcl::TRect{0, 0, width(), height()});
    vcl::Guard([this] { Paint(); });
    // painter is local to this call, so the canvas must let go of it before it is destroyed.
    m_canvas.Bind(nullptr, {});
}

} // namespace components
