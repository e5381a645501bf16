#pragma once

#include "EventBoundary.h"

#include <QAbstractButton>
#include <functional>

namespace quarrow {

// A slot that runs `handler` of `window` at the event boundary.
template <typename Window>
auto GuardedSlot(Window* window, void (Window::*handler)()) {
    return [window, handler] { guarded([&] { (window->*handler)(); }); };
}

// Runs `handler` of `window` at the event boundary when `button` is clicked.
template <typename Window>
void ConnectClicked(QAbstractButton* button, Window* window, void (Window::*handler)()) {
    QObject::connect(button, &QAbstractButton::clicked, window, GuardedSlot(window, handler));
}

// Runs `handler` at the event boundary when `control` (a label, say) is
// clicked with the left mouse button; the click goes no further.
void OnLeftClick(QWidget* control, std::function<void()> handler);

}  // namespace quarrow
