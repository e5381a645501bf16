/*
 * Finds, describes and answers dialogs for window tests. WhenNextDialogAppears snapshots the
 * dialogs already visible, then polls every 10 ms for a new active modal QDialog and hands it to
 * the action. AnswerNextDialog builds on it: it records the dialog with Describe, then clicks a
 * button by caption or presses Esc. ShownDialogs instead records every Show event through an
 * application-wide event filter. ShownRows flattens a model into strings for comparison.
 */
#include "WindowTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace quarrow::test {

namespace {

// Returns the active modal widget only if it is a visible QDialog absent from the snapshot, so a
// dialog already open is not answered again. Otherwise it returns null.
QWidget* pendingDialog(const QSet<QWidget*>& before) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->isVisible() && qobject_cast<QDialog*>(modal) != nullptr &&
        !before.contains(modal)) {
        return modal;
    }
    return nullptr;
}

// Every visible top-level dialog at the moment of the call.
QSet<QWidget*> visibleDialogs() {
    QSet<QWidget*> result;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && qobject_cast<QDialog*>(w) != nullptr) result.insert(w);
    }
    return result;
}

}  // namespace

SeenDialog Describe(QWidget* dialog) {
    SeenDialog seen;
    seen.seen = true;
    seen.objectName = dialog->objectName();
    seen.title = dialog->windowTitle();
    // A "messageText" property, when set, is preferred to the shown text. Boxes give their own
    // icon. Other dialogs give a child label named "Message" and an "iconKind" property, which
    // reads as 0 when absent.
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        seen.text = box->property("messageText").isValid() ? box->property("messageText").toString()
                                                           : box->text();
        seen.icon = box->icon();
    } else if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("Message"))) {
        seen.text = label->property("messageText").isValid()
                        ? label->property("messageText").toString()
                        : label->text();
        seen.icon = dialog->property("iconKind").toInt();
    }
    QList<QAbstractButton*> buttons = dialog->findChildren<QAbstractButton*>();
    // Sorted by screen x, so that captions read left to right.
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    for (QAbstractButton* button : buttons) {
        // Hidden buttons are skipped. If several visible push buttons are default, the last one in
        // that order is kept.
        if (!button->isVisible()) continue;
        seen.buttons.append(button->text());
        auto* push = qobject_cast<QPushButton*>(button);
        if (push != nullptr && push->isDefault()) seen.defaultButton = push->text();
    }
    return seen;
}

void WhenNextDialogAppears(std::function<void(QWidget*)> action) {
    const QSet<QWidget*> before = visibleDialogs();
    // Owned by the application, so a timer still waiting when the program ends is freed.
    auto* timer = new QTimer(QCoreApplication::instance());
    // Counts polls in a shared int, because the lambda is not mutable.
    auto started = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, before, action, started] {
        if (QWidget* dialog = pendingDialog(before)) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
            return;
        }
        // After 1000 polls with no new dialog, the action is never called, and AnswerNextDialog's
        // record keeps seen false.
        if (++*started > 1000) {  // about ten seconds
            timer->stop();
            timer->deleteLater();
            qWarning("No dialog appeared");
        }
    });
    timer->start(10);
}

std::shared_ptr<SeenDialog> AnswerNextDialog(const QString& caption) {
    // Returned at once but filled only when the dialog is handled, so it must be read after the
    // code that shows the dialog returns.
    auto seen = std::make_shared<SeenDialog>();
    WhenNextDialogAppears([seen, caption](QWidget* dialog) {
        *seen = Describe(dialog);
        if (caption.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        // Matches the exact caption, "&" included, among visible buttons, and clicks the first
        // match. With no match it warns and presses Esc so that the dialog still closes.
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->text() == caption && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        qWarning("Dialog has no button %s", qPrintable(caption));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    return seen;
}

ShownDialogs::ShownDialogs(bool closeEach) : closeEach_(closeEach) {
    // A filter on the application object sees the events of every object.
    qApp->installEventFilter(this);
}

ShownDialogs::~ShownDialogs() { qApp->removeEventFilter(this); }

bool ShownDialogs::eventFilter(QObject* watched, QEvent* event) {
    auto* dialog = qobject_cast<QDialog*>(watched);
    // Describe runs as each top-level dialog shows. The queued reject runs later from the event
    // loop, after the show has finished.
    if (event->type() == QEvent::Show && dialog != nullptr && dialog->isWindow()) {
        dialogs.append(Describe(dialog));
        if (closeEach_) QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    }
    // Returning false lets every event through unchanged.
    return false;
}

// Reads each cell's display data. A row with cells "a" and "" gives "a|", and an empty model gives
// an empty list.
QStringList ShownRows(const QAbstractItemModel* model) {
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            cells.append(model->index(row, column).data().toString());
        }
        rows.append(cells.join(u'|'));
    }
    return rows;
}

}  // namespace quarrow::test
