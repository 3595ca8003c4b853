#pragma once
// The class library's colours, rectangles and canvases, as the self-drawing components use them:
// an off-screen bitmap with its canvas, the picture holder, and the canvas of a control while it
// paints. Drawing itself goes through the canvas's QPainter.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <cstdint>
#include <memory>


namespace vcl {

// A colour value $00BBGGRR, or a system colour (high bit set) that follows the user's scheme.
using TColor = std::int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005u);
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008u);
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000Fu);
inline constexpr TColor clBtnShadow = static_cast<TColor>(0x80000010u);
inline constexpr TColor clBtnHighlight = static_cast<TColor>(0x80000014u);

// The panel's bevels, text placement and frame.
enum TPanelBevel { bvNone, bvLowered, bvRaised };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBorderStyle { bsNone, bsSingle };

// The colour to draw with; a system colour is taken from the application's palette.
QColor ColorToRGB(TColor color);

// A rectangle whose right and bottom edges are excluded.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    QRect ToQRect() const { return QRect(Left, Top, Width(), Height()); }
    friend bool operator==(const TRect&, const TRect&) = default;
};

class TCanvas {
public:
    virtual ~TCanvas();
    // The area the canvas draws on.
    virtual TRect ClipRect() const = 0;
    // Copies the rectangle src of source onto dest of this canvas with a plain source copy,
    // stretched when the two differ in size; parts outside the source picture change nothing.
    virtual void CopyRect(const TRect& dest, TCanvas& source, const TRect& src);
    // The painter that draws on the canvas; none when the canvas cannot be drawn on now.
    virtual QPainter* Painter() = 0;
    // The picture behind the canvas, to copy from; none for a control's canvas.
    virtual const QImage* Image() { return nullptr; }
};

// The canvas of an off-screen bitmap: a painter is opened on first drawing and closed whenever
// the picture is read.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(QImage& image) : m_image(image) {}
    ~TBitmapCanvas() override;
    TRect ClipRect() const override;
    QPainter* Painter() override;
    const QImage* Image() override;
    // Ends drawing, so that the picture is complete.
    void Finish();

private:
    QImage& m_image;
    std::unique_ptr<QPainter> m_painter;
};

// An off-screen bitmap of 32-bit colour pixels.
class TBitmap {
public:
    TBitmap() = default;
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetWidth(int width) { SetSize(width, m_height); }
    void SetHeight(int height) { SetSize(m_width, height); }
    void SetSize(int width, int height);
    TBitmapCanvas& Canvas() { return m_canvas; }
    // The finished picture.
    const QImage& Image();

private:
    int m_width = 0;
    int m_height = 0;
    QImage m_image; // null while either side is 0
    TBitmapCanvas m_canvas{m_image};
};

// The picture holder: keeps its own copy of the graphic given to it.
class TPicture {
public:
    void SetBitmap(const TBitmap& bitmap) { m_bitmap = std::make_unique<TBitmap>(bitmap); }
    // The held graphic; none while nothing was given.
    TBitmap* Bitmap() const { return m_bitmap.get(); }

private:
    std::unique_ptr<TBitmap> m_bitmap;
};

// The canvas of a control while it paints: the painter of its paint event.
class TControlCanvas : public TCanvas {
public:
    TRect ClipRect() const override { return m_clip; }
    QPainter* Painter() override { return m_painter; }
    // Binds the canvas to a paint event's painter for the control's area; nullptr unbinds.
    void Bind(QPainter* painter, const TRect& clip)
    {
        m_painter = painter;
        m_clip = clip;
    }

private:
    QPainter* m_painter = nullptr;
    TRect m_clip;
};

} // namespace vcl
