/*
 * Checks that the program's five windows work with a screen reader and the keyboard. Each window's
 * accessibility tree must reach every focusable control and give it a name, and named controls
 * must take their names from their visible labels, with the label pointing back as buddy and
 * Labelled relation. Enter, keypad Enter and Space must press the focused button once, and Return
 * on other controls must press nothing. Each case looks its window up by name with windowNamed and
 * runs its checks inside whileShown, on windows that init builds afresh.
 */
#include "CatalogueWriter.h"
#include "ModalWindow.h"
#include "SampleComputer.h"
#include "WindowSet.h"
#include "WindowTestSupport.h"
#include "about/TForm2.h"
#include "devices/TForm4.h"
#include "devices/TForm5.h"
#include "forms/DeferredWindow.h"
#include "forms/ShowModal.h"
#include "mainwindow/TForm1.h"
#include "program/Startup.h"
#include "vendors/TForm3.h"
#include "widgets/DBEdit.h"

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Maps a data-row name to one of the global window objects; a name not in the table gives nullptr.
// The table is built on each call, so it holds the window pointers as they are when the call is
// made.
QWidget* windowNamed(const QString& name) {
    const QHash<QString, QWidget*> windows{{QStringLiteral("Form1"), Form1},
                                           {QStringLiteral("Form2"), Form2},
                                           {QStringLiteral("Form3"), Form3},
                                           {QStringLiteral("Form4"), Form4},
                                           {QStringLiteral("Form5"), Form5}};
    return windows.value(name);
}

// Runs `inside` while `window` is on screen: the main window always is; the
// others are shown modally, as their buttons show them, and hidden again
// unless `inside` closed them.
void whileShown(QWidget* window, const std::function<void()>& inside) {
    // The main window is already on screen, so `inside` runs at once and nothing is shown or
    // hidden.
    if (window == Form1) {
        inside();
        return;
    }
    WhenShownModally(window, [&] {
        inside();
        // Checking visibility first skips hiding a window that `inside` has already closed.
        if (window->isVisible()) window->hide();
    });
    ShowModal(window);
}

// Answers whatever else comes up while it lives (a message, a question, one
// of the other windows) at once, so that pressing a button that opens
// something returns.
class DismissOtherWindows : public QObject {
public:
    // Filtering on the application object lets it see the Show event of every widget. Removing the
    // filter in the destructor limits it to the object's lifetime, which callers scope to a single
    // key press.
    explicit DismissOtherWindows(QWidget* kept) : kept_(kept) { qApp->installEventFilter(this); }
    ~DismissOtherWindows() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter never consumes an event: a window still appears, and is only closed later by
        // the timer below.
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* shown = static_cast<QWidget*>(watched);
        // The window under test and the main window are left on screen; only other top-level
        // windows are dismissed.
        if (!shown->isWindow() || shown == kept_ || shown == Form1) return false;
        // A zero-delay timer closes the window once the event loop runs again, after it has
        // finished showing, which includes inside a modal dialog's own loop. Using `shown` as the
        // context drops the timer if the widget is deleted first.
        QTimer::singleShot(0, shown, [shown] {
            // A dialog is rejected, so any exec() waiting on it returns; other windows are only
            // hidden.
            if (auto* dialog = qobject_cast<QDialog*>(shown)) {
                dialog->reject();
            } else {
                shown->hide();
            }
        });
        return false;
    }

private:
    QWidget* kept_;
};

// One tree node that is backed by a QWidget. `focusable` comes from the accessible state, not from
// the widget's focus policy.
struct AccessibleControl {
    QWidget* widget;
    QString name;
    bool focusable;
};

// Every control that a screen reader reaches from `node`, depth first. Also
// checks that each child names `node` as its parent and is found at its own
// index, as a screen reader walking up and down the tree needs.
void walk(QAccessibleInterface* node, QList<AccessibleControl>& reached, QStringList& faults) {
    // Recursion goes into every child, even one with no widget behind it, such as a grid cell.
    // Such a node is not recorded, but widgets beneath it still are.
    for (int index = 0; index < node->childCount(); ++index) {
        QAccessibleInterface* child = node->child(index);
        if (child == nullptr) {
            faults.append(QStringLiteral("a missing child"));
            continue;
        }
        auto* widget = qobject_cast<QWidget*>(child->object());
        if (widget != nullptr) {
            // Round trip: going up from the child must lead back to `node`, and `node` must report
            // the same index the child was fetched at.
            if (child->parent() != node || node->indexOfChild(child) != index) {
                faults.append(widget->objectName() + QStringLiteral(" is not where it says"));
            }
            reached.append(
                {widget, child->text(QAccessible::Name), bool(child->state().focusable)});
        }
        walk(child, reached, faults);
    }
}

QList<QWidget*> widgetsOf(const QList<AccessibleControl>& controls) {
    QList<QWidget*> widgets;
    for (const AccessibleControl& control : controls) widgets.append(control.widget);
    return widgets;
}

// Uses isHidden rather than isVisible, so it also works on a window that is not on screen yet.
// findChildren is recursive, so buttons in nested panels count too.
QList<QPushButton*> focusableButtons(QWidget* window) {
    QList<QPushButton*> buttons;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (!button->isHidden() && (button->focusPolicy() & Qt::TabFocus)) buttons.append(button);
    }
    return buttons;
}

QStringList objectNames(const QList<QPushButton*>& widgets) {
    QStringList names;
    for (const QWidget* widget : widgets) names.append(widget->objectName());
    // Sorting makes the comparison with a data row independent of findChildren's order; the rows
    // are sorted the same way.
    names.sort();
    return names;
}

QString accessibleName(QWidget* widget) {
    // Reads the name a screen reader would speak. It assumes the widget has an accessible
    // interface.
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyFocusableControlHasAName_data();
    void everyFocusableControlHasAName();
    void namesComeFromTheVisibleLabels_data();
    void namesComeFromTheVisibleLabels();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void enterElsewherePressesNoButton_data();
    void enterElsewherePressesNoButton();

private:
    // Both are recreated in init for every data row and released in cleanup, so no row sees
    // another row's files or recorded launches.
    std::unique_ptr<WindowFixture> windows_;
    std::unique_ptr<RecordingLauncher> launcher_;
};

void AccessibilityTest::init() {
    windows_ = std::make_unique<WindowFixture>();
    launcher_ = std::make_unique<RecordingLauncher>();
    // The catalogue file and the driver row are written before open(), which loads them.
    WriteSampleDeviceCatalogue(windows_->filePath(QStringLiteral("dev.mdb")));
    // One driver whose name contains "7300", the text the main-window case searches for, so that
    // search fills the grid.
    windows_->writeDrivers(
        {{QStringLiteral("GeForce 7300 GT"), QStringLiteral("Видеокарта"),
          QStringLiteral("Windows"), QStringLiteral("38 МБ"), QStringLiteral("1.0"),
          QStringLiteral("drivers.example/a.zip"), QString(), QStringLiteral("2026.12")}});
    QVERIFY(windows_->open());
    // The cases look at controls of windows before showing them, which would make them.
    for (DeferredWindow* window :
         {static_cast<DeferredWindow*>(Form2), static_cast<DeferredWindow*>(Form3),
          static_cast<DeferredWindow*>(Form4), static_cast<DeferredWindow*>(Form5)}) {
        window->makeContents();
    }
    // Form5's list comes from SampleComputerScan, so it holds the same devices in every run.
    Form5->setDeviceReader([] { return SampleComputerScan(); });
}

void AccessibilityTest::cleanup() {
    windows_.reset();
    launcher_.reset();
}

void AccessibilityTest::everyFocusableControlHasAName_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("hiddenFieldBoxes");
    // The count is exact: the main window must have three hidden field boxes and the other windows
    // none.
    QTest::newRow("main window") << QStringLiteral("Form1") << 3;
    QTest::newRow("About") << QStringLiteral("Form2") << 0;
    QTest::newRow("manufacturers") << QStringLiteral("Form3") << 0;
    QTest::newRow("unknown device") << QStringLiteral("Form4") << 0;
    QTest::newRow("this computer's devices") << QStringLiteral("Form5") << 0;
}

void AccessibilityTest::everyFocusableControlHasAName() {
    QFETCH(QString, window);
    QFETCH(int, hiddenFieldBoxes);
    QWidget* shown = windowNamed(window);
    QAccessible::Role role = QAccessible::NoRole;
    QString title;
    QList<AccessibleControl> reached;
    QStringList faults;
    QList<QWidget*> focusableOnScreen;
    whileShown(shown, [&] {
        // A search fills the main window's grid, so that its rows are walked too.
        if (shown == Form1) {
            Form1->Edit1->setText(QStringLiteral("7300"));
            Form1->Button2->click();
        }
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(shown);
        // Role, title and the lists are copied out of the lambda so that the checks run after the
        // window has been hidden again.
        role = root->role();
        title = root->text(QAccessible::Name);
        walk(root, reached, faults);
        // Collects the widget-side view of what Tab reaches, to compare with the tree view below.
        for (QWidget* widget : shown->findChildren<QWidget*>()) {
            if (widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus)) {
                focusableOnScreen.append(widget);
            }
        }
    });

    // The root must be a window whose spoken name is its title bar text.
    QCOMPARE(role, QAccessible::Window);
    QCOMPARE(title, shown->windowTitle());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u", ")));

    QStringList unnamed;
    for (const AccessibleControl& control : reached) {
        // Trimming counts a name made only of whitespace as no name at all.
        if (control.focusable && control.name.trimmed().isEmpty()) {
            unnamed.append(control.widget->objectName());
        }
    }
    QVERIFY2(unnamed.isEmpty(),
             qPrintable(QStringLiteral("without a name: ") + unnamed.join(u", ")));

    // Every control that takes the focus is in the tree, so none escapes the
    // check above.
    const QList<QWidget*> reachedWidgets = widgetsOf(reached);
    QStringList missing;
    for (QWidget* widget : focusableOnScreen) {
        if (!reachedWidgets.contains(widget)) missing.append(widget->objectName());
    }
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("not in the tree: ") + missing.join(u", ")));

    // The field boxes that only carry the current row's values are neither
    // read out nor reached by Tab.
    int hidden = 0;
    // isHidden means explicitly hidden, so a box hidden only because its window is closed does not
    // count here.
    for (DBEdit* box : shown->findChildren<DBEdit*>()) {
        if (!box->isHidden()) continue;
        ++hidden;
        QVERIFY2(!reachedWidgets.contains(box), qPrintable(box->objectName()));
        QCOMPARE(box->focusPolicy(), Qt::NoFocus);
    }
    QCOMPARE(hidden, hiddenFieldBoxes);
}

void AccessibilityTest::namesComeFromTheVisibleLabels_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    // An empty label means the control has no buddy label, and only its name is compared.
    QTest::addColumn<QString>("label");  // the label that names it as its buddy, if any
    QTest::addColumn<QString>("name");
    QTest::newRow("search box") << QStringLiteral("Form1") << QStringLiteral("Edit1")
                                << QStringLiteral("sLabel1")
                                << QStringLiteral("Поиск по наименованию драйвера");
    // Spoken with the Cyrillic С: the label's look-alike Latin C would be
    // spelt out as a letter of its own.
    QTest::newRow("messages line") << QStringLiteral("Form1") << QStringLiteral("sEdit1")
                                   << QStringLiteral("sLabel4") << QStringLiteral("Сообщения");
    // The grid has no buddy label, so only its accessible name is checked.
    QTest::newRow("result grid") << QStringLiteral("Form1") << QStringLiteral("DBGrid1")
                                 << QString() << QStringLiteral("Найдено драйверов");
    QTest::newRow("About text") << QStringLiteral("Form2") << QStringLiteral("memo") << QString()
                                << QStringLiteral("О программе");
    QTest::newRow("catalogue version") << QStringLiteral("Form2") << QStringLiteral("DBEdit1")
                                       << QString() << QStringLiteral("Текущая версия базы");
    QTest::newRow("device search box")
        << QStringLiteral("Form4") << QStringLiteral("Edit1") << QStringLiteral("sLabel1")
        << QStringLiteral("Поиск неизвесного устройства");
    QTest::newRow("device grid") << QStringLiteral("Form4") << QStringLiteral("DBGrid1")
                                 << QString() << QStringLiteral("Найдено устройств");
    QTest::newRow("device list") << QStringLiteral("Form5") << QStringLiteral("Grid1") << QString()
                                 << QStringLiteral("Устройства этого компьютера");
}

void AccessibilityTest::namesComeFromTheVisibleLabels() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, label);
    QFETCH(QString, name);
    QWidget* named = windowNamed(window)->findChild<QWidget*>(control);
    QVERIFY(named != nullptr);
    QCOMPARE(accessibleName(named), name);
    if (label.isEmpty()) return;
    auto* byLabel = windowNamed(window)->findChild<QLabel*>(label);
    QVERIFY(byLabel != nullptr);
    // The buddy must be exactly this control, not a parent or sibling of it.
    QCOMPARE(byLabel->buddy(), named);
    // The label says whom it labels, so a screen reader can go from one to the other.
    const auto labelled =
        QAccessible::queryAccessibleInterface(byLabel)->relations(QAccessible::Labelled);
    // Exactly one Labelled relation; each entry pairs the related interface with the relation, so
    // first().first is the control's interface.
    QCOMPARE(labelled.size(), 1);
    QCOMPARE(labelled.first().first->object(), named);
}

void AccessibilityTest::enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QStringList vendorButtons;
    // The manufacturers window has 26 buttons, sButton1 to sButton26.
    for (int number = 1; number <= 26; ++number) {
        vendorButtons.append(QStringLiteral("sButton%1").arg(number));
    }
    struct WindowButtons {
        const char* row;
        QString window;
        QStringList buttons;
    };
    const QList<WindowButtons> windows{
        {"main window",
         QStringLiteral("Form1"),
         {QStringLiteral("Button1"), QStringLiteral("Button2"), QStringLiteral("Button3"),
          QStringLiteral("Button5"), QStringLiteral("Button6"), QStringLiteral("Button7"),
          QStringLiteral("Button8"), QStringLiteral("Button9"), QStringLiteral("sButton1"),
          QStringLiteral("sButton2")}},
        {"About", QStringLiteral("Form2"), {QStringLiteral("sButton1")}},
        {"manufacturers", QStringLiteral("Form3"), vendorButtons},
        {"unknown device",
         QStringLiteral("Form4"),
         {QStringLiteral("Button2"), QStringLiteral("Button3"), QStringLiteral("sButton1")}},
        {"this computer's devices", QStringLiteral("Form5"), {QStringLiteral("Button1")}},
    };
    // Keypad Enter is sent with KeypadModifier, as a real keypad key would be. Five windows and
    // three keys give 15 rows, named for example "About, Space".
    const QList<std::tuple<const char*, Qt::Key, Qt::KeyboardModifiers>> keys{
        {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
        {"Space", Qt::Key_Space, Qt::NoModifier},
    };
    for (const WindowButtons& window : windows) {
        QStringList buttons = window.buttons;
        buttons.sort();
        for (const auto& [keyName, key, modifiers] : keys) {
            QTest::addRow("%s, %s", window.row, keyName)
                << window.window << buttons << int(key) << int(modifiers);
        }
    }
}

void AccessibilityTest::enterPressesTheFocusedButton() {
    QFETCH(QString, window);
    QFETCH(QStringList, buttons);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QWidget* shown = windowNamed(window);
    const QList<QPushButton*> focusable = focusableButtons(shown);
    // The focusable buttons must match the row exactly, so a button that is added or removed must
    // be reflected in the data.
    QCOMPARE(objectNames(focusable), buttons);

    QStringList notPressed;
    for (QPushButton* button : focusable) {
        // Stays -1 if focus never reached the button, and is reported as, for example, "Button2
        // (-1)".
        int clicks = -1;
        // Each button gets its own showing of the window, because pressing one may close the
        // window or open another.
        whileShown(shown, [&] {
            // The window is made active first, so that setFocus gives the button keyboard focus
            // and the key goes to it.
            QApplication::setActiveWindow(shown);
            button->setFocus();
            if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == button; })) return;
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            // Created after the spy and destroyed at the end of the lambda, so any window the
            // press opens is dismissed and keyClick returns.
            const DismissOtherWindows dismiss(shown);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                            Qt::KeyboardModifiers(modifiers));
            // Exactly one click passes; a press that fires twice is reported as "(2)".
            clicks = int(clicked.size());
        });
        if (clicks != 1) {
            notPressed.append(QStringLiteral("%1 (%2)").arg(button->objectName()).arg(clicks));
        }
    }
    QVERIFY2(notPressed.isEmpty(), qPrintable(notPressed.join(u", ")));
}

void AccessibilityTest::enterElsewherePressesNoButton_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::newRow("messages line") << QStringLiteral("Form1") << QStringLiteral("sEdit1");
    QTest::newRow("device search box") << QStringLiteral("Form4") << QStringLiteral("Edit1");
    QTest::newRow("vendor lookup tick") << QStringLiteral("Form4") << QStringLiteral("CheckBox2");
}

// Where Enter has no meaning of its own it does nothing: no button of the
// window becomes a default that Enter would press.
void AccessibilityTest::enterElsewherePressesNoButton() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QWidget* shown = windowNamed(window);
    auto* focused = shown->findChild<QWidget*>(control);
    QVERIFY(focused != nullptr);
    // Set for every row, including main-window rows, so the Form4 checks at the end have a search
    // text and a ticked box that Return could act on.
    Form4->Edit1->setText(QStringLiteral("8086"));
    Form4->CheckBox2->setChecked(true);

    int clicks = -1;
    // Its dialogs list must still be empty after the key press.
    const ShownDialogs dialogs(true);
    whileShown(shown, [&] {
        shown->activateWindow();
        focused->setFocus();
        if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == focused; })) return;
        // QSignalSpy is a QObject and cannot be copied, so the list holds shared pointers.
        QList<std::shared_ptr<QSignalSpy>> spies;
        for (QPushButton* button : focusableButtons(shown)) {
            spies.append(std::make_shared<QSignalSpy>(button, &QAbstractButton::clicked));
        }
        QTest::keyClick(focused, Qt::Key_Return);
        // Set only after the key press, so a -1 at the check below means the focus never arrived.
        clicks = 0;
        for (const auto& spy : spies) clicks += int(spy->size());
    });
    QCOMPARE(clicks, 0);
    QVERIFY(dialogs.dialogs.isEmpty());
    // Nothing was handed to the launcher by the Return.
    QVERIFY(launcher_->targets.isEmpty());
    // Form4's sLabel3 still reads "0" after the Return.
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("0"));
    // The tick is still set, so Return did not toggle the check box.
    QVERIFY(Form4->CheckBox2->isChecked());
}

QUARROW_TEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
