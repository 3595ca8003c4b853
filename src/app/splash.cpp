/*
 * Builds a fixed-size, frameless splash window that holds two alternative contents in the same
 * rectangle: a scaled picture, and a blotter carrying three captions. The constructor creates
 * both, with the picture visible and the blotter hidden, and then passes the display's colour
 * count to FormCreate, which either keeps that state or swaps the two. FormCreate uses the child
 * widgets without checking them, so it has to come after they are built.
 */
#include "splash.h"

#include "components/blotter.h"
#include "components/fxlabel.h"
#include "win/numcolors.h"
#include "vcl/position.h"

#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <cstdint>

namespace app {

namespace {
components::TFxLabel* fxLabel(QWidget* parent, const char* name, const QString& text, int pixelSize, bool italic,
                              QRect rect)
{
    auto* label = new components::TFxLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(rect);
    label->SetAlignment(vcl::taCenter);
    label->SetBevelOuter(vcl::bvNone);
    label->SetColor(vcl::clNavy);
    label->SetTextStyle(components::tsRaised);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setItalic(italic);
    label->setFont(font);
    label->SetFontColor(vcl::clMaroon);
    label->SetCaption(text);
    // Hidden explicitly, so showing the blotter later does not reveal the label with it;
    // FormCreate has to show each label itself.
    label->hide();
    return label;
}
} // namespace

TfrmSplash::TfrmSplash(QWidget* parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(401, 226);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    Panel1->setGeometry(0, 0, 401, 226);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    // One pixel in from each side, 399 by 224 inside 401 by 226, so the panel's box line stays
    // visible around the picture.
    Image1->setGeometry(1, 1, 399, 224);
    Image1->setPixmap(QPixmap(QStringLiteral(":/vornalis/vornalis.png")));
    Image1->setScaledContents(true);

    zubSmoothBlotter1 = new components::TzubSmoothBlotter(Panel1);
    zubSmoothBlotter1->setObjectName(QStringLiteral("zubSmoothBlotter1"));
    zubSmoothBlotter1->setGeometry(1, 1, 399, 224);
    zubSmoothBlotter1->SetBorderWidth(8);
    zubSmoothBlotter1->Caption = QStringLiteral("zubSmoothBlotter1");
    zubSmoothBlotter1->SetColor(vcl::clNavy);
    zubSmoothBlotter1->hide();
    FxLabel1 = fxLabel(zubSmoothBlotter1, "FxLabel1", QStringLiteral("Vornalis"), 64, true, QRect(12, 28, 377, 81));
    FxLabel2 = fxLabel(zubSmoothBlotter1, "FxLabel2", QStringLiteral("Beta 0.90"), 16, false, QRect(144, 116, 100, 30));
    FxLabel3 = fxLabel(zubSmoothBlotter1, "FxLabel3", QStringLiteral("Your links, your pages"), 16, false, QRect(24, 164, 357, 30));

    vcl::CenterOnScreen(this);

    FormCreate(win::DisplayNumColors());
}

// With 256 colours the test 256 > 100 holds and the picture stays; with 16 it fails and the
// blotter takes its place.
void TfrmSplash::FormCreate(int numColors)
{
    // The display's answer is compared as a signed 16-bit number, so -1 (more than 256 colours on
    // a true-colour display) counts as few.
    if (static_cast<int16_t>(numColors) > 100)
        return;
    Image1->hide();
    zubSmoothBlotter1->show();
    FxLabel1->show();
    FxLabel2->show();
    FxLabel3->show();
}

} // namespace app
