/*
 * Lets a left click on any widget run a handler through guarded. OnLeftClick makes a
 * LeftClickFilter that is a child of the control and filters its events, so the filter is deleted
 * along with the control.
 */
#include "GuardedHandlers.h"

#include <QMouseEvent>

namespace quarrow {

namespace {

class LeftClickFilter : public QObject {
public:
    LeftClickFilter(QWidget* control, std::function<void()> handler)
        : QObject(control), handler_(std::move(handler)) {
        control->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
            return false;
        }
        guarded(handler_);
        // Returning true stops the release here; a left press still reaches the control.
        return true;
    }

private:
    std::function<void()> handler_;
};

}  // namespace

void OnLeftClick(QWidget* control, std::function<void()> handler) {
    new LeftClickFilter(control, std::move(handler));
}

}  // namespace quarrow
