/*
 * Checks every top-level window against one JSON file of declared layout, named at build time by
 * QUARROW_DECLARED_LAYOUT and parsed once into a cached object. The data functions turn each
 * declared window, control, grid and placed window into a test row. Each test then looks up the
 * live window by object name through Window(), which also builds the controls of deferred windows.
 * initTestCase must open the window set first, because every lookup searches the application's
 * top-level widgets. Small helpers turn JSON values into Qt rectangles, fonts and host-dependent
 * texts, and read a control's text or read-only state whatever its widget class.
 */
#include "ModalWindow.h"
#include "WindowSet.h"
#include "WindowTestSupport.h"
#include "db/Connection.h"
#include "forms/DeferredWindow.h"
#include "forms/ShowModal.h"
#include "skin/SkinManager.h"

#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTextEdit>
#include <QtTest>

using namespace quarrow;
using namespace quarrow::test;

// Every window against the one file of its declared layout: the window
// itself, each control, the keyboard's order, the grids' columns and the
// connections, and the skin manager's settings.

namespace {

// The file is parsed inside a function-local static, so it is read only on the first call and
// later calls return the same object. An unreadable file or invalid JSON stops the whole run
// through qFatal instead of failing a single row.
QJsonObject Declarations() {
    static const QJsonObject declarations = [] {
        QFile file(QStringLiteral(QUARROW_DECLARED_LAYOUT));
        if (!file.open(QIODevice::ReadOnly)) qFatal("%s cannot be read", QUARROW_DECLARED_LAYOUT);
        QJsonParseError error{};
        // A top-level JSON array parses without error, but object() then returns an empty object.
        // That leaves no windows, and initTestCase fails on that.
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (document.isNull())
            qFatal("%s: %s", QUARROW_DECLARED_LAYOUT, qPrintable(error.errorString()));
        return document.object();
    }();
    return declarations;
}

// A missing or non-array "windows" key gives an empty array, which initTestCase rejects.
QJsonArray DeclaredWindows() { return Declarations().value(u"windows").toArray(); }

// Texts that depend on the build: the maker's host, as the packager set it.
QString Text(const QJsonValue& value) {
    QString text = value.toString();
    // Replacement is case-sensitive, so each spelling has its own case of the host. With a host of
    // "Example.org", "{home host}" becomes "example.org" and "{HOME HOST}" becomes "EXAMPLE.ORG";
    // "{Home Host}" stays as written.
    text.replace(QStringLiteral("{home host}"), QStringLiteral(QUARROW_HOME_HOST).toLower());
    text.replace(QStringLiteral("{HOME HOST}"), QStringLiteral(QUARROW_HOME_HOST).toUpper());
    return text;
}

// Reads a four-number array in QRect's own order: x, y, width, height.
QRect Rect(const QJsonValue& value) {
    const QJsonArray r = value.toArray();
    return {r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt()};
}

// Searches linearly and returns the first top-level widget with that object name. It returns
// nullptr when none matches, and every caller turns that into a failed QVERIFY.
QWidget* Window(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name) {
            // The controls of a window never shown are made now.
            if (auto* deferred = qobject_cast<DeferredWindow*>(window)) deferred->makeContents();
            return window;
        }
    }
    return nullptr;
}

// Compares the declared parts of a font: family, points and bold, where given.
void CompareFont(const QFont& font, const QJsonObject& declared, const QString& what) {
    // Family and size are checked only when declared, but boldness is always checked. An absent
    // "bold" reads as false, so {"points": 9} passes only for a 9-point font that is not bold.
    if (declared.contains(u"family")) {
        QVERIFY2(font.family() == declared[u"family"].toString(),
                 qPrintable(what + QStringLiteral(": ") + font.family()));
    }
    if (declared.contains(u"points")) {
        QVERIFY2(font.pointSize() == declared[u"points"].toInt(),
                 qPrintable(what + QStringLiteral(": %1 pt").arg(font.pointSize())));
    }
    QVERIFY2(font.bold() == declared[u"bold"].toBool(),
             qPrintable(what + QStringLiteral(": bold")));
}

// What a control shows as its text.
QString ShownText(QWidget* control) {
    // QAbstractButton covers push, check and radio buttons alike. Any class not listed here yields
    // an empty string, so a declared non-empty text on such a control fails.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    if (auto* edit = qobject_cast<QTextEdit*>(control)) return edit->toPlainText();
    if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
    return {};
}

// Only the two edit classes can be read-only here. Any other control reports false, so declaring
// "readOnly": true on it fails.
bool ReadOnly(QWidget* control) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->isReadOnly();
    if (auto* edit = qobject_cast<QTextEdit*>(control)) return edit->isReadOnly();
    return false;
}

}  // namespace

// Runs each layout check once per declared window, control or grid, against a single window set
// that is opened in initTestCase and kept open until cleanupTestCase.
class DeclaredLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void window_data();
    void window();
    void controls_data();
    void controls();
    void keyboardOrder_data();
    void keyboardOrder();
    void gridColumns_data();
    void gridColumns();
    void placeAndFirstFocusWhenShown_data();
    void placeAndFirstFocusWhenShown();
    void skinManager();

private:
    std::unique_ptr<WindowFixture> windows_;
};

void DeclaredLayoutTest::initTestCase() {
    // Checked before opening the windows, so an empty declaration fails at once instead of
    // producing no rows.
    QVERIFY(!DeclaredWindows().isEmpty());
    windows_ = std::make_unique<WindowFixture>();
    // An empty driver list is written before opening, so every layout is checked with no catalogue
    // rows loaded.
    windows_->writeDrivers({});
    QVERIFY(windows_->open());
}

void DeclaredLayoutTest::cleanupTestCase() { windows_.reset(); }

void DeclaredLayoutTest::window_data() {
    QTest::addColumn<QJsonObject>("declared");
    for (const QJsonValue& window : DeclaredWindows()) {
        const QString name = window[u"name"].toString();
        // The tag is the window's name. Two declared windows with the same name give rows with the
        // same tag.
        QTest::newRow(qPrintable(name)) << window.toObject();
    }
}

void DeclaredLayoutTest::window() {
    QFETCH(QJsonObject, declared);
    QWidget* window = Window(declared[u"name"].toString());
    QVERIFY(window != nullptr);
    // The runtime class name must match exactly; being a subclass of the declared class is not
    // enough.
    QCOMPARE(QString::fromLatin1(window->metaObject()->className()), declared[u"class"].toString());
    QCOMPARE(window->windowTitle(), declared[u"caption"].toString());
    if (declared.contains(u"clientSize")) {
        const QJsonArray size = declared[u"clientSize"].toArray();
        QCOMPARE(window->size(), QSize(size[0].toInt(), size[1].toInt()));
    }
    // Every declared window fits its contents and cannot be resized.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    if (declared.contains(u"clientSize")) QCOMPARE(window->minimumSize(), window->size());
    if (declared.contains(u"font"))
        CompareFont(window->font(), declared[u"font"].toObject(), QStringLiteral("window"));

    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Only two values are accepted. An absent key reads as an empty string, takes the else branch
    // and fails the comparison with "close, minimise".
    if (declared[u"titleButtons"].toString() == u"none") {
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        for (Qt::WindowType button :
             {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint}) {
            QVERIFY(!flags.testFlag(button));
        }
    } else {
        QCOMPARE(declared[u"titleButtons"].toString(), QStringLiteral("close, minimise"));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    }

    const QJsonObject connections = declared[u"connections"].toObject();
    // Each key is the object name of a Connection child, and its value must equal that connection
    // string exactly.
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        auto* connection = window->findChild<Connection*>(it.key());
        QVERIFY2(connection != nullptr, qPrintable(it.key()));
        QCOMPARE(connection->connectionString(), it.value().toString());
    }
}

void DeclaredLayoutTest::controls_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QJsonObject>("declared");
    for (const QJsonValue& window : DeclaredWindows()) {
        const QString name = window[u"name"].toString();
        for (const QJsonValue& control : window[u"controls"].toArray()) {
            // The tag is "window.control", so failures name both the window and the control.
            const QString row = name + u'.' + control[u"name"].toString();
            QTest::newRow(qPrintable(row)) << name << control.toObject();
        }
    }
}

// What is not declared is checked too: no hint, no skin section, the arrow
// cursor, shown, not read-only. Fonts, texts and geometry are checked where declared.
void DeclaredLayoutTest::controls() {
    QFETCH(QString, window);
    QFETCH(QJsonObject, declared);
    QWidget* form = Window(window);
    QVERIFY(form != nullptr);
    const QString name = declared[u"name"].toString();
    auto* control = form->findChild<QWidget*>(name);
    QVERIFY2(control != nullptr, qPrintable(name));

    if (declared.contains(u"parent")) {
        // The parent is compared by object name only, so two parents with the same name cannot be
        // told apart.
        QCOMPARE(control->parentWidget()->objectName(), declared[u"parent"].toString());
    }
    if (declared.contains(u"geometry")) QCOMPARE(control->geometry(), Rect(declared[u"geometry"]));
    if (declared.contains(u"text")) QCOMPARE(ShownText(control), Text(declared[u"text"]));
    if (declared.contains(u"font"))
        CompareFont(control->font(), declared[u"font"].toObject(), name);
    if (declared.contains(u"textColour")) {
        // QColor::fromString accepts forms such as "#rrggbb" or a colour name.
        QCOMPARE(control->palette().color(QPalette::WindowText),
                 QColor::fromString(declared[u"textColour"].toString()));
    }
    // Absent keys read as empty or false, so a control with no "hint" or "section" must have no
    // tool tip and no skinSection property.
    QCOMPARE(control->toolTip(), declared[u"hint"].toString());
    QCOMPARE(control->property("skinSection").toString(), declared[u"section"].toString());
    QCOMPARE(control->cursor().shape() == Qt::PointingHandCursor, declared[u"hand"].toBool());
    // This is checked one way only: a control not declared opaque may still fill its background.
    if (declared[u"opaque"].toBool()) QVERIFY(control->autoFillBackground());
    // isVisibleTo measures visibility relative to the window, which works even though the window
    // has never been shown.
    QCOMPARE(!control->isVisibleTo(form), declared[u"hidden"].toBool());
    QCOMPARE(ReadOnly(control), declared[u"readOnly"].toBool());
    // Like "opaque", this is one-way; controls without "noFocus" may have any focus policy.
    if (declared[u"noFocus"].toBool()) QCOMPARE(control->focusPolicy(), Qt::NoFocus);
}

// Reuses the window rows, one per declared window.
void DeclaredLayoutTest::keyboardOrder_data() { window_data(); }

// The order in which Tab moves the focus, from the first control round to
// it again; only controls that take the focus from the keyboard count.
void DeclaredLayoutTest::keyboardOrder() {
    QFETCH(QJsonObject, declared);
    QWidget* window = Window(declared[u"name"].toString());
    QVERIFY(window != nullptr);
    QStringList expected;
    for (const QJsonValue& name : declared[u"tabOrder"].toArray()) expected.append(name.toString());
    QVERIFY(!expected.isEmpty());

    // The walk starts at the first declared control. That control is not itself tested for
    // visibility or focus policy.
    QWidget* control = window->findChild<QWidget*>(expected.first());
    QVERIFY2(control != nullptr, qPrintable(expected.first()));
    QStringList order{control->objectName()};
    // Follows the circular focus chain and keeps only visible, enabled, Tab-focusable controls
    // that are not Qt's internal "qt_" children. It stops once as many names as expected are
    // collected, or after 1000 steps if the chain never yields enough. For an expected [A, B, C]
    // and a chain of A, a label, B, a hidden X, then C, the order is [A, B, C] after four steps.
    for (int step = 0; step < 1000 && order.size() < expected.size(); ++step) {
        control = control->nextInFocusChain();
        if (control->isVisibleTo(window) && control->isEnabled() &&
            (control->focusPolicy() & Qt::TabFocus) && !control->objectName().startsWith(u"qt_")) {
            order.append(control->objectName());
        }
    }
    QCOMPARE(order, expected);
}

void DeclaredLayoutTest::gridColumns_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QJsonArray>("columns");
    for (const QJsonValue& window : DeclaredWindows()) {
        const QString name = window[u"name"].toString();
        // "grids" maps a grid's object name to its array of column objects, one row per grid.
        const QJsonObject grids = window[u"grids"].toObject();
        for (auto it = grids.begin(); it != grids.end(); ++it) {
            QTest::newRow(qPrintable(name + u'.' + it.key()))
                << name << it.key() << it.value().toArray();
        }
    }
}

// The titles, widths and title fonts of the columns a grid shows before any
// search.
void DeclaredLayoutTest::gridColumns() {
    QFETCH(QString, window);
    QFETCH(QString, grid);
    QFETCH(QJsonArray, columns);
    QWidget* form = Window(window);
    QVERIFY(form != nullptr);
    auto* view = form->findChild<QTableView*>(grid);
    QVERIFY2(view != nullptr, qPrintable(grid));
    // A grid that gets its model when first shown: the model its window made.
    const QAbstractItemModel* model =
        view->model() != nullptr
            ? view->model()
            : form->findChild<QAbstractItemModel*>(grid + QStringLiteral("Model"));
    QVERIFY2(model != nullptr, qPrintable(grid));
    // The column count must match exactly, so extra or missing columns fail before any title is
    // compared.
    QCOMPARE(model->columnCount(), columns.size());
    for (int c = 0; c < columns.size(); ++c) {
        const QJsonObject column = columns[c].toObject();
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), column[u"title"].toString());
        if (column.contains(u"width")) QCOMPARE(view->columnWidth(c), column[u"width"].toInt());
        // A declared title font also requires the header to be centred.
        if (column.contains(u"titleFont")) {
            CompareFont(model->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>(),
                        column[u"titleFont"].toObject(), column[u"title"].toString());
            QCOMPARE(model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                     int(Qt::AlignCenter));
        }
    }
}

void DeclaredLayoutTest::placeAndFirstFocusWhenShown_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QString>("firstFocus");
    for (const QJsonValue& window : DeclaredWindows()) {
        const QJsonArray place = window[u"position"].toArray();
        // Only windows with a "position" get a row.
        if (place.isEmpty()) continue;
        const QString name = window[u"name"].toString();
        // The expected first focus is tabOrder's first entry. Without a tabOrder it is an empty
        // string, which matches only when nothing gets the focus.
        QTest::newRow(qPrintable(name)) << name << QPoint(place[0].toInt(), place[1].toInt())
                                        << window[u"tabOrder"][0].toString();
    }
}

// Windows with a declared place open there, not centred, with the focus on
// the first control of their keyboard order.
void DeclaredLayoutTest::placeAndFirstFocusWhenShown() {
    QFETCH(QString, window);
    QFETCH(QPoint, place);
    QFETCH(QString, firstFocus);
    QWidget* form = Window(window);
    QVERIFY(form != nullptr);
    QPoint shownAt;
    QString focused;
    // The handler is registered before ShowModal. It records position and focus while the window
    // is up, then hides the form, and the comparisons run after ShowModal has returned.
    WhenShownModally(form, [&] {
        shownAt = form->pos();
        // If the window never becomes active, "focused" stays empty and the focus comparison fails
        // unless firstFocus is empty too.
        if (QTest::qWaitForWindowActive(form) && QApplication::focusWidget() != nullptr) {
            focused = QApplication::focusWidget()->objectName();
        }
        form->hide();
    });
    ShowModal(form);
    QCOMPARE(shownAt, place);
    QCOMPARE(focused, firstFocus);
}

// The skin manager's settings before the main window sets its folder and
// skin.
void DeclaredLayoutTest::skinManager() {
    // The manager is a fresh instance, so its constructor's defaults are what is compared. Absent
    // keys compare as empty strings or false.
    const QJsonObject declared = Declarations()[u"skinManager"].toObject();
    TsSkinManager manager;
    QCOMPARE(manager.objectName(), declared[u"objectName"].toString());
    QCOMPARE(manager.active(), declared[u"active"].toBool());
    QCOMPARE(manager.skinDirectory(), declared[u"skinDirectory"].toString());
    QCOMPARE(manager.skinName(), declared[u"skinName"].toString());
    QCOMPARE(manager.skinInfo(), declared[u"skinInfo"].toString());
}

QUARROW_TEST_MAIN(DeclaredLayoutTest)
#include "tst_declared_layout.moc"
