/*
 * Lays out a small fixed-size dialog entirely in its constructor: a raised panel holds the
 * picture, the version label and the address, the OK button sits below it, and pressing OK closes
 * the dialog as accepted.
 */
#include "about_box.h"

#include "components/fxlabel.h"
#include "vcl/guard.h"
#include "vcl/position.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace app {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(246, 193);

    // Children of the panel are placed from its own corner. It ends at y 157 and the OK button
    // starts at 162, so the two stay apart.
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setGeometry(0, 0, 245, 157);

    auto* picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setGeometry(24, 5, 201, 113);
    picture->setPixmap(QPixmap(QStringLiteral(":/vornalis/vornalis.png")));
    // Stretches the picture to the label's 201 by 113 pixels whatever its own size, without
    // keeping its proportions.
    picture->setScaledContents(true);

    // The form's font: 13 pixels high, in the window text colour.
    QFont formFont = font();
    formFont.setPixelSize(13);
    setFont(formFont);

    FxLabel1 = new components::TFxLabel(panel);
    FxLabel1->setObjectName(QStringLiteral("FxLabel1"));
    FxLabel1->setGeometry(74, 121, 100, 16);
    FxLabel1->SetAlignment(vcl::taCenter);
    FxLabel1->SetBevelOuter(vcl::bvNone);
    FxLabel1->SetColor(vcl::clBtnFace);
    FxLabel1->SetTextStyle(components::tsRaised);
    FxLabel1->SetCaption(QStringLiteral("Beta 0.90"));

    Comments = new QLabel(QStringLiteral("https://vornalis.example.org/"), panel);
    Comments->setObjectName(QStringLiteral("Comments"));
    // Starting from the label's current font keeps the inherited 13 pixels; only the weight
    // changes.
    QFont bold = Comments->font();
    bold.setBold(true);
    Comments->setFont(bold);
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignCenter);
    Comments->setGeometry(8, 138, 233, 18);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(88, 162, 77, 27);
    // Enter then presses OK wherever the focus is in the dialog.
    OKButton->setDefault(true);
    OKButton->setFocus();
    vcl::Connect(OKButton, &QPushButton::clicked, this, [this] { accept(); });

    vcl::CenterOnScreen(this);
}

} // namespace app
