/*
 * Writes a window's placement as ten separate entries of one ini section and reads them back to
 * put the window there again. Both directions use the same keys and do nothing while IniFileName
 * is empty. Saving throws EAbort when the placement cannot be read, before any entry is written;
 * restoring applies the values only if the stored normal rectangle has a positive width.
 */
#include "placemnt.h"

#include "vcl/exceptions.h"
#include "vcl/inifiles.h"
#include "vcl/strutils.h"
#include "win/winplace.h"

#include <QWidget>

namespace components {

TPlacement::TPlacement(QWidget* owner) : QObject(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("Placement"));
    // The owner's name is read once, here: a name given to the form later does not reach Section.
    if (Section.isEmpty() && owner)
        Section = vcl::cut(owner->objectName(), 255);
}

void TPlacement::SavePlacement()
{
    if (IniFileName.isEmpty())
        return;
    win::WINDOWPLACEMENT wp;
    wp.length = sizeof(wp);
    if (!win::GetWindowPlacement(m_owner, &wp))
        throw vcl::EAbort(QStringLiteral("Unable to retrieve window placement"));
    vcl::TIniFile ini(IniFileName);
    auto put = [&](const char* key, int value) { ini.WriteString(Section, QLatin1String(key), QString::number(value)); };
    put("PlaceFlags", wp.flags);
    put("PlaceShowCmd", wp.showCmd);
    put("PlaceMinPosX", wp.ptMinPosition.x);
    put("PlaceMinPosY", wp.ptMinPosition.y);
    put("PlaceMaxPosX", wp.ptMaxPosition.x);
    put("PlaceMaxPosY", wp.ptMaxPosition.y);
    put("PlaceNormPosL", wp.rcNormalPosition.left);
    put("PlaceNormPosT", wp.rcNormalPosition.top);
    put("PlaceNormPosR", wp.rcNormalPosition.right);
    put("PlaceNormPosB", wp.rcNormalPosition.bottom);
}

void TPlacement::RestorePlacement()
{
    if (IniFileName.isEmpty())
        return;
    vcl::TIniFile ini(IniFileName);
    auto word = [&](const char* key, int def) { return ini.ReadInteger(Section, QLatin1String(key), def); };
    win::WINDOWPLACEMENT wp;
    wp.length = sizeof(wp);
    wp.flags = static_cast<uint16_t>(word("PlaceFlags", 0));
    wp.showCmd = static_cast<uint16_t>(word("PlaceShowCmd", win::SW_SHOWNORMAL));
    // The casts keep coordinates in 16 signed bits: values from -32768 to 32767 pass unchanged, so
    // a window left of the primary screen keeps its negative position.
    wp.ptMinPosition = {static_cast<int16_t>(word("PlaceMinPosX", 0)), static_cast<int16_t>(word("PlaceMinPosY", 0))};
    wp.ptMaxPosition = {static_cast<int16_t>(word("PlaceMaxPosX", 0)), static_cast<int16_t>(word("PlaceMaxPosY", 0))};
    wp.rcNormalPosition = {static_cast<int16_t>(word("PlaceNormPosL", 0)), static_cast<int16_t>(word("PlaceNormPosT", 0)),
                           static_cast<int16_t>(word("PlaceNormPosR", 0)), static_cast<int16_t>(word("PlaceNormPosB", 0))};
    // A section that was never written reads right = left = 0: the window keeps its own place.
    if (wp.rcNormalPosition.right > wp.rcNormalPosition.left)
        win::SetWindowPlacement(m_owner, &wp);
}

} // namespace components
