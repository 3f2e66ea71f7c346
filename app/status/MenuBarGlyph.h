#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

class QPainter;

namespace vd {

// The status item's picture: a stack of cards, with a badge for a paused
// capture and for one that cannot see the clipboard. Drawn in an 18 x 18
// point space; Linux trays do not tint pictures, so the caller passes the
// colour (the palette's window text).
namespace MenuBarGlyph {

enum class State { normal, paused, blocked };

// Draws into `p` in the 18 x 18 space as it stands (the caller scales);
// the device must keep an alpha channel, since the gaps are erased.
void draw(QPainter& p, State state, const QColor& colour);

// A transparent image `px` pixels square.
QImage image(State state, int px, const QColor& colour);

// One icon that renders afresh at every size a tray asks for.
QIcon icon(State state, const QColor& colour);

// The sizes the icon offers, in pixels: the tray sizes in use, 16 to 48.
inline constexpr int kSizes[] = {16, 22, 24, 32, 44, 48};

}  // namespace MenuBarGlyph
}  // namespace vd
