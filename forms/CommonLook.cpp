/*
 * Palette and frame settings that the windows share. Each function changes only the widgets it is
 * given and leaves the rest of their palettes as they were.
 */
#include "CommonLook.h"

#include <QFrame>
#include <QLabel>

namespace quarrow {

void ShowAsAddressLabel(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    // The colour comes from the label's top-level window, so call this once the label is inside
    // its window. Auto-fill makes that Window colour paint the label's background.
    palette.setColor(QPalette::Window, label->window()->palette().color(QPalette::Base));
    label->setPalette(palette);
    label->setAutoFillBackground(true);
}

void ShowAsRaisedPanels(std::initializer_list<QFrame*> panels) {
    for (QFrame* panel : panels) {
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setAutoFillBackground(true);
    }
}

void SetTextColour(std::initializer_list<QLabel*> labels, const QColor& colour) {
    for (QLabel* label : labels) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
}

}  // namespace quarrow
