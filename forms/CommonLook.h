#pragma once

#include <initializer_list>

class QColor;
class QFrame;
class QLabel;

namespace quarrow {

// The look that the windows share, beside what the skin gives them.

// The maker's address in a window's corner: black text on the window's
// base colour, so that it reads as a link box on any skin.
void ShowAsAddressLabel(QLabel* label);

// Panels drawn raised above the window, each filling its own background.
void ShowAsRaisedPanels(std::initializer_list<QFrame*> panels);

// Labels whose text takes `colour` instead of the palette's.
void SetTextColour(std::initializer_list<QLabel*> labels, const QColor& colour);

}  // namespace quarrow
