#pragma once
// Small pictures the data-aware controls draw themselves, so they look the same under every
// style and icon theme.
#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace dbctrls {

enum class Glyph {
    First,
    Prior,
    Next,
    Last,
    Insert,
    Delete,
    Edit,
    Post,
    Cancel,
    Refresh,
    // The row indicator: the current row browsing, being edited, being inserted.
    Current,
    Editing,
    Inserting,
};

QPixmap GlyphPixmap(Glyph glyph, int size, const QColor& color);
// The glyph in the text colour; the disabled look comes from the icon engine.
QIcon GlyphIcon(Glyph glyph, int size = 16);

} // namespace dbctrls
