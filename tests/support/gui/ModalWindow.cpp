/*
 * Polls every 10 ms from a heap timer until the window is visible and is the active modal widget,
 * then runs the action once. After 1000 failed polls it warns and hides the window instead.
 */
#include "ModalWindow.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace quarrow::test {

void WhenShownModally(QWidget* window, std::function<void()> action) {
    auto* timer = new QTimer;
    // A shared int, because the lambda is not mutable and cannot change a value captured by copy.
    auto polls = std::make_shared<int>(0);
    // Becomes null if the window is deleted while polling, so no deleted widget is read.
    QPointer<QWidget> target(window);
    QObject::connect(timer, &QTimer::timeout, [timer, target, action, polls] {
        const bool up =
            target && target->isVisible() && QApplication::activeModalWidget() == target.data();
        // The poll that pushes the count past 1000 falls through with up false and ends the wait.
        if (!up && ++*polls <= 1000) return;  // about ten seconds
        timer->stop();
        timer->deleteLater();
        if (up) {
            action();
        } else {
            qWarning("The window was not shown modally");
            if (target) target->hide();
        }
    });
    timer->start(10);
}

}  // namespace quarrow::test
