/*
 * Exercises the device-search window TForm4 through the global Form4 pointer: its declared
 * controls and window settings, keyboard order, grid columns, the statements a search builds, the
 * lookups it hands over, and the dialogs shown when the catalogue cannot be read. Before each
 * test, init makes a fresh temporary current folder, where WriteDevices or WriteDeviceCatalogue
 * puts dev.mdb, and a RecordingLauncher that collects every target the window opens in order.
 * createWindow builds, shows and activates Form4. search() fills Edit1 and clicks Button2, the
 * path most tests take. After each test, cleanup destroys the window set and Form4 before it drops
 * the launcher and the folder.
 */
#include "CatalogueWriter.h"
#include "DevicesFixture.h"
#include "ModalWindow.h"
#include "TestSupport.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "devices/TForm4.h"
#include "forms/BusyCursor.h"
#include "forms/ShowModal.h"
#include "mainwindow/TForm1.h"
#include "program/Startup.h"
#include "shell/Endpoints.h"
#include "stores/DeviceCatalogue.h"
#include "widgets/EditableDBGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QtTest>
#include <limits>
#include <optional>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// The text of the Information dialog the window shows when a search starts with an empty text box;
// emptyTextWarnsAndKeepsEverything compares it whole.
const QString kEnterQuery = QStringLiteral("Внимание ! Введите поисковый запрос !");

// Код 6 has an empty device text, Код 7 none at all.
const QStringList kDevices{
    QStringLiteral("1|PCI\\VEN_10DE&DEV_0393 NVIDIA GeForce 7300 GT"),
    QStringLiteral("2|PCI\\VEN_8086&DEV_27DC Intel PRO/100 VE"),
    QStringLiteral("3|USB\\VID_046D&PID_C52B Logitech Unifying"),
    QStringLiteral("4|Видеоадаптер ВИДЕО 3D"),
    QStringLiteral("5|Dell O'Brien bridge"),
    QStringLiteral("6|"),
    QStringLiteral("7"),
    QStringLiteral("8|a   b"),
};

// Takes the part of each shown row before its first '|', which the tests read as the Код cell:
// "8|a   b" gives "8", and a row with no '|' is kept whole.
QStringList codesShown(const QAbstractItemModel* model) {
    QStringList codes;
    for (const QString& row : ShownRows(model)) codes.append(row.section(u'|', 0, 0));
    return codes;
}

}  // namespace

// QtTest runs each private slot as a test, calling init before it and cleanup after it; each slot
// ending in _data supplies the rows for the slot of the same name.
class DevicesWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void declaredLayout_data();
    void declaredLayout();
    void windowDeclaration();
    void keyboardOrderAndFirstFocus();
    void gridColumns();
    void searchHandsLookupsOverAndMovesFocus_data();
    void searchHandsLookupsOverAndMovesFocus();
    void emptyTextWarnsAndKeepsEverything();
    void blankTextIsSearchedUnchanged();
    void matching_data();
    void matching();
    void enterInTextBoxDoesNotSearch();
    void linksOpenTheirPages();
    void unopenableCatalogueStillHandsLookupsOver_data();
    void unopenableCatalogueStillHandsLookupsOver();
    void catalogueHeldByAnotherProcess();
    void closingAndReopeningKeepsState();
    void longComparisonInOneRowIsBounded();
    void closingTheProgramWritesTheChangedRow_data();
    void closingTheProgramWritesTheChangedRow();

private:
    void createWindow();
    void search(const QString& text);
    // The window's connection string names dev.mdb with no folder, so the tests write the
    // catalogue at this path inside the temporary folder that init makes current.
    QString catalogue() const { return folder_->filePath(QStringLiteral("dev.mdb")); }

    // Made new in init and reset last in cleanup, after every window is gone.
    std::unique_ptr<TemporaryCurrentFolder> folder_;
    // Its targets list keeps each opened target in the order it was opened; tests compare that
    // list whole.
    std::unique_ptr<RecordingLauncher> launcher_;
};

void DevicesWindowTest::init() {
    folder_ = std::make_unique<TemporaryCurrentFolder>();
    launcher_ = std::make_unique<RecordingLauncher>();
}

// Form4 is set back to null after deletion because some tests create it themselves and every later
// test starts from a new one.
void DevicesWindowTest::cleanup() {
    DestroyWindowSet();
    delete Form4;
    Form4 = nullptr;
    launcher_.reset();
    folder_.reset();
}

// Waits until the window is active so that focus checks and key clicks reach it; a failed wait is
// recorded, but since this helper returns void the calling test carries on.
void DevicesWindowTest::createWindow() {
    Form4 = new TForm4;
    Form4->show();
    QVERIFY(QTest::qWaitForWindowActive(Form4));
}

// The text is set directly rather than typed, so no key events reach Edit1; only the click on
// Button2 starts the search.
void DevicesWindowTest::search(const QString& text) {
    Form4->Edit1->setText(text);
    QTest::mouseClick(Form4->Button2, Qt::LeftButton);
}

// One row per control, keyed by its object name, with its expected parent object name, geometry
// relative to that parent, text, tool tip, font, skinSection property and whether it shows the
// pointing-hand cursor.
void DevicesWindowTest::declaredLayout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("hand");

    const QString ms = QStringLiteral("MS Sans Serif");
    const QString arial = QStringLiteral("Arial");
    const QString form = QStringLiteral("Form4");
    const QString panel = QStringLiteral("PANEL");
    // Each row's name doubles as the first column, so a row cannot name one control and check
    // another.
    const auto row = [](const char* name) -> QTestData& {
        return QTest::newRow(name) << QString::fromUtf8(name);
    };
    row("sPanel5") << form << QRect(32, 554, 721, 41) << ""
                   << "" << ms << 8 << false << panel << false;
    row("sPanel4") << form << QRect(32, 189, 721, 228) << ""
                   << "" << ms << 8 << false << panel << false;
    row("sLabel2") << "sPanel4" << QRect(32, 8, 104, 13) << "Найдено устройств :"
                   << "" << ms << 8 << false << "" << false;
    row("sLabel3") << "sPanel4" << QRect(140, 8, 9, 16) << "0"
                   << "" << ms << 10 << true << "" << false;
    row("sPanel2") << form << QRect(0, 0, 785, 49) << ""
                   << "" << ms << 8 << false << panel << false;
    // Label1's text is built from HomeHost() rather than written out; it is the one label with a
    // hand cursor and opens HomePageUrl when clicked.
    row("Label1") << "sPanel2" << QRect(624, 13, 143, 19) << HomeHost() << "" << arial << 12 << true
                  << "" << true;
    row("sPanel1") << form << QRect(32, 64, 545, 113) << ""
                   << "" << ms << 8 << false << panel << false;
    row("sLabel1") << "sPanel1" << QRect(24, 8, 160, 13) << "Поиск неизвесного устройства"
                   << "" << ms << 8 << false << "" << false;
    row("Edit1") << "sPanel1" << QRect(48, 33, 329, 30) << ""
                 << "Введите DEVICE или VENDOR устройства" << arial << 14 << false << "" << false;
    row("sButton1") << "sPanel1" << QRect(406, 76, 91, 17) << "VEN + DIV"
                    << "Полный код экземпляра устройства" << arial << 8 << false << "BUTTON"
                    << true;
    row("Button2") << form << QRect(424, 97, 121, 33) << "ПОИСК"
                   << "Поиск по базе устройств" << arial << 8 << false << "" << true;
    row("sPanel3") << form << QRect(592, 64, 161, 113) << ""
                   << "" << ms << 8 << false << panel << false;
    row("CheckBox1") << form << QRect(620, 128, 113, 17) << "DEVICE ПОИСК"
                     << "" << arial << 8 << false << "" << false;
    row("CheckBox2") << form << QRect(620, 96, 113, 17) << "VENDOR ПОИСК"
                     << "" << arial << 8 << false << "" << false;
    row("DBGrid1") << form << QRect(32, 216, 721, 353) << ""
                   << "" << ms << 8 << false << "" << false;
    row("Button3") << "sPanel2" << QRect(32, 8, 121, 33) << "ЭТОТ ПК"
                   << "Устройства этого компьютера" << arial << 8 << false << "" << true;
}

// An empty section matches a control with no skinSection property, since an invalid QVariant
// converts to an empty string.
void DevicesWindowTest::declaredLayout() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    QFETCH(QString, family);
    QFETCH(int, points);
    QFETCH(bool, bold);
    QFETCH(QString, section);
    QFETCH(bool, hand);
    createWindow();
    auto* control = Form4->findChild<QWidget*>(name);
    QVERIFY2(control != nullptr, qPrintable(name));
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(control->toolTip(), hint);
    QCOMPARE(control->font().family(), family);
    QCOMPARE(control->font().pointSize(), points);
    QCOMPARE(control->font().bold(), bold);
    QCOMPARE(control->property("skinSection").toString(), section);
    QCOMPARE(control->cursor().shape() == Qt::PointingHandCursor, hand);
    // The text column is checked only for buttons, labels and line edits; for panels and the grid
    // it is carried but not compared.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) QCOMPARE(button->text(), text);
    if (auto* label = qobject_cast<QLabel*>(control)) QCOMPARE(label->text(), text);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) QCOMPARE(edit->text(), text);
}

// Equal minimum and maximum sizes fix the window at 785 by 595, and the flags keep close and
// minimize while dropping maximize.
void DevicesWindowTest::windowDeclaration() {
    createWindow();
    QCOMPARE(Form4->objectName(), QStringLiteral("Form4"));
    QCOMPARE(Form4->windowTitle(), QStringLiteral("Quarrow  v1.3"));
    QCOMPARE(Form4->pos(), QPoint(311, 125));
    QCOMPARE(Form4->size(), QSize(785, 595));
    QCOMPARE(Form4->minimumSize(), Form4->maximumSize());
    const Qt::WindowFlags flags = Form4->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    for (QLabel* label : {Form4->sLabel1, Form4->sLabel2, Form4->sLabel3}) {
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(206, 214, 235));
    }
    QCOMPARE(Form4->Label1->palette().color(QPalette::WindowText), QColor(Qt::black));
    QVERIFY(Form4->Label1->autoFillBackground());
    // Edit1 accepts text of any length, since its limit is the largest int.
    QCOMPARE(Form4->Edit1->maxLength(), std::numeric_limits<int>::max());
    QVERIFY(!Form4->CheckBox1->isChecked());
    QVERIFY(!Form4->CheckBox2->isChecked());

    // Nothing is opened before the first search.
    QVERIFY(!Form4->ADOConnection1->isOpen());
    QVERIFY(!Form4->ADOQuery1->isOpen());
    // The query starts unfiltered and the count query empty; the first search rewrites both.
    QCOMPARE(Form4->ADOQuery1->sqlText(), QStringLiteral("SELECT * FROM device"));
    QCOMPARE(Form4->ADOQuery2->sqlText(), QString());
    // Compared as one string, so any changed option, share mode or engine setting fails here.
    QCOMPARE(
        Form4->ADOConnection1->connectionString(),
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=dev.mdb;"
                       "Mode=Share Deny Write;Extended Properties=\"\";Persist Security Info=False;"
                       "Jet OLEDB:System database=\"\";Jet OLEDB:Registry Path=\"\";"
                       "Jet OLEDB:Database Password=kavrel;Jet OLEDB:Engine Type=5;"
                       "Jet OLEDB:Database Locking Mode=1;Jet OLEDB:Global Partial Bulk Ops=2;"
                       "Jet OLEDB:Global Bulk Transactions=1;Jet OLEDB:New Database Password=\"\";"
                       "Jet OLEDB:Create System Database=False;Jet OLEDB:Encrypt Database=False;"
                       "Jet OLEDB:Don't Copy Locale on Compact=False;"
                       "Jet OLEDB:Compact Without Replica Repair=False;Jet OLEDB:SFP=False"));
}

// Focus starts in Edit1; seven Tab presses visit the other six controls and come back round to
// Edit1, which is why it ends the expected list.
void DevicesWindowTest::keyboardOrderAndFirstFocus() {
    createWindow();
    // QTRY_COMPARE polls, since focus may settle after the window reports active.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form4->Edit1));
    const QStringList expected{QStringLiteral("sButton1"),  QStringLiteral("Button2"),
                               QStringLiteral("CheckBox1"), QStringLiteral("CheckBox2"),
                               QStringLiteral("DBGrid1"),   QStringLiteral("Button3"),
                               QStringLiteral("Edit1")};
    QStringList order;
    for (int k = 0; k < expected.size(); ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(order, expected);
}

// Writes a catalogue with three columns and one row, so the grid has to choose two of them to
// show.
void DevicesWindowTest::gridColumns() {
    WriteDeviceCatalogue(
        catalogue(), QStringLiteral("kavrel"),
        {{QStringLiteral("Код"), QStringLiteral("device"), QStringLiteral("vendor")},
         {{QStringLiteral("1"), QStringLiteral("PCI\\VEN_10DE"), QStringLiteral("NVIDIA")}}});
    createWindow();
    const QAbstractItemModel* model = Form4->DBGrid1->model();
    // Before any search the grid already has its two titled columns but no rows.
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->columnCount(), 2);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("УСТРОЙСТВО"));
    // The ID column must be at least as wide as "2147483647", the ten digits of the largest int.
    QCOMPARE(Form4->DBGrid1->columnWidth(1), 613);
    // ID takes its field's default width: any Код shows whole, and both
    // columns fit the grid side by side.
    QVERIFY(Form4->DBGrid1->columnWidth(0) >=
            Form4->DBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("2147483647")));
    // Both headers use bold 8-point MS Sans Serif, centred.
    for (int c = 0; c < 2; ++c) {
        const QFont title = model->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>();
        QCOMPARE(title.family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(title.pointSize(), 8);
        QVERIFY(title.bold());
        QCOMPARE(model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignCenter));
    }

    // "VEN" becomes the pattern "%VEN%", which the single row's device text matches.
    search(QStringLiteral("VEN"));
    // Every column is read; the grid shows its two.
    QCOMPARE(
        Form4->ADOQuery1->fieldNames(),
        (QStringList{QStringLiteral("Код"), QStringLiteral("device"), QStringLiteral("vendor")}));
    QCOMPARE(ShownRows(model), QStringList{QStringLiteral("1|PCI\\VEN_10DE")});
    // Cells are in the grid's own font, the window's.
    QVERIFY(!model->data(model->index(0, 1), Qt::FontRole).isValid());
    QCOMPARE(Form4->DBGrid1->font().family(), QStringLiteral("MS Sans Serif"));
    // With 613 pixels for the device column, no horizontal scroll bar is shown.
    QVERIFY(!Form4->DBGrid1->horizontalScrollBar()->isVisible());
}

// Rows tick the two check boxes in each combination. The device lookup is always opened before the
// vendor one, and focus stays on Button2 whenever VENDOR is ticked, otherwise it moves to the
// grid, even with no rows found.
void DevicesWindowTest::searchHandsLookupsOverAndMovesFocus_data() {
    QTest::addColumn<bool>("device");
    QTest::addColumn<bool>("vendor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<bool>("gridFocused");
    QTest::addColumn<QStringList>("codes");

    const QString id = QStringLiteral("10DE");
    QTest::newRow("neither") << false << false << id << QStringList() << true
                             << QStringList{QStringLiteral("1")};
    QTest::newRow("device only") << true << false << id << QStringList{DeviceLookupUrl() + id}
                                 << true << QStringList{QStringLiteral("1")};
    QTest::newRow("vendor only") << false << true << id << QStringList{VendorLookupUrl() + id}
                                 << false << QStringList{QStringLiteral("1")};
    QTest::newRow("both, device first")
        << true << true << id << QStringList{DeviceLookupUrl() + id, VendorLookupUrl() + id}
        << false << QStringList{QStringLiteral("1")};
    // The lookups get the text as a query value, blanks percent-encoded.
    const QString blanks = QStringLiteral("%20GeForce%20");
    // " GeForce " is neither trimmed nor treated as empty: the pattern "% GeForce %" matches row
    // 1, whose text has a blank on each side of that word.
    QTest::newRow("blanks at the ends stay")
        << true << true << QStringLiteral(" GeForce ")
        << QStringList{DeviceLookupUrl() + blanks, VendorLookupUrl() + blanks} << false
        << QStringList{QStringLiteral("1")};
    // No row matches, so the count is 0 and the query has no current row, yet the device lookup is
    // still opened.
    QTest::newRow("no match") << true << false << QStringLiteral("no such device")
                              << QStringList{DeviceLookupUrl() +
                                             QStringLiteral("no%20such%20device")}
                              << true << QStringList();
}

// Checks in one pass the lookups, focus, shown codes, count label, current row and both statements
// a search leaves behind.
void DevicesWindowTest::searchHandsLookupsOverAndMovesFocus() {
    QFETCH(bool, device);
    QFETCH(bool, vendor);
    QFETCH(QString, text);
    QFETCH(QStringList, targets);
    QFETCH(bool, gridFocused);
    QFETCH(QStringList, codes);
    WriteDevices(catalogue(), kDevices);
    createWindow();
    Form4->CheckBox1->setChecked(device);
    Form4->CheckBox2->setChecked(vendor);
    // Collects every dialog shown while it lives; none may appear for a search that finds a
    // readable catalogue.
    const ShownDialogs shown(true);

    search(text);

    QCOMPARE(launcher_->targets, targets);
    QWidget* focused = gridFocused ? static_cast<QWidget*>(Form4->DBGrid1) : Form4->Button2;
    QCOMPARE(QApplication::focusWidget(), focused);
    QCOMPARE(codesShown(Form4->DBGrid1->model()), codes);
    QCOMPARE(Form4->sLabel3->text(), QString::number(codes.size()));
    // The first found row becomes current; with no rows the current row is -1.
    QCOMPARE(Form4->ADOQuery1->currentRow(), codes.isEmpty() ? -1 : 0);
    QVERIFY(Form4->ADOQuery1->sqlText().startsWith(
        QStringLiteral("SELECT * FROM device WHERE device LIKE ?")));
    // The typed text is bound as a parameter wrapped in '%' at both ends, so "10DE" is searched as
    // "%10DE%".
    QCOMPARE(Form4->ADOQuery1->parameters().value(0), u'%' + text + u'%');
    QVERIFY(Form4->ADOQuery2->sqlText().startsWith(
        QStringLiteral("select count(*) as device from device WHERE device LIKE ?")));
    // The count statement takes the same bound value, so the label and the grid agree on what was
    // matched.
    QCOMPARE(Form4->ADOQuery2->parameters(), Form4->ADOQuery1->parameters());
    // The count query is not left open after its value is read, while the connection the search
    // opened stays open.
    QVERIFY(!Form4->ADOQuery2->isOpen());
    QVERIFY(Form4->ADOConnection1->isOpen());
    QVERIFY(shown.dialogs.isEmpty());
}

// A first search leaves two rows with the second one current; an empty search afterwards must
// change none of that.
void DevicesWindowTest::emptyTextWarnsAndKeepsEverything() {
    WriteDevices(catalogue(), kDevices);
    createWindow();
    // "_" matches any one character, so "VEN_" finds rows 1 and 2 but not row 3, which has VID_
    // instead.
    search(QStringLiteral("VEN_"));
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("2"));
    const QString statement = Form4->ADOQuery1->sqlText();
    QTest::keyClick(Form4->DBGrid1, Qt::Key_Down);

    Form4->CheckBox1->setChecked(true);
    Form4->CheckBox2->setChecked(true);
    Form4->CheckBox1->setFocus();
    // Set up before the click, since the warning appears during the search and has to be answered
    // with OK.
    const auto seen = AnswerNextDialog(QStringLiteral("OK"));
    // Both boxes are ticked and focus is on CheckBox1, so the test can show that the empty search
    // opens no lookup and returns focus to Edit1.
    search(QString());

    QVERIFY(seen->seen);
    QCOMPARE(seen->objectName, QStringLiteral("TMessageForm"));
    QCOMPARE(seen->title, QStringLiteral("Information"));
    QCOMPARE(seen->text, kEnterQuery);
    QCOMPARE(seen->buttons, QStringList{QStringLiteral("OK")});
    // The window's own focus child is Edit1 while the dialog may still hold application focus;
    // once the window is active again, Edit1 gets application focus too.
    QCOMPARE(Form4->focusWidget(), static_cast<QWidget*>(Form4->Edit1));
    Form4->activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form4->Edit1));
    QVERIFY(launcher_->targets.isEmpty());
    QCOMPARE(Form4->ADOQuery1->sqlText(), statement);
    QCOMPARE(codesShown(Form4->DBGrid1->model()),
             (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(Form4->ADOQuery1->currentRow(), 1);
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("2"));
}

// Three blanks are searched as they are: the pattern "%   %" matches only row 8, whose text has
// three blanks in a row, and each blank is sent to the lookups as %20.
void DevicesWindowTest::blankTextIsSearchedUnchanged() {
    WriteDevices(catalogue(), kDevices);
    createWindow();
    Form4->CheckBox1->setChecked(true);
    Form4->CheckBox2->setChecked(true);
    const QString blanks = QStringLiteral("   ");
    search(blanks);
    const QString encoded = QStringLiteral("%20%20%20");
    QCOMPARE(launcher_->targets,
             (QStringList{DeviceLookupUrl() + encoded, VendorLookupUrl() + encoded}));
    QCOMPARE(Form4->Edit1->text(), blanks);
    QCOMPARE(ShownRows(Form4->DBGrid1->model()), QStringList{QStringLiteral("8|a   b")});
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("1"));
}

void DevicesWindowTest::matching_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    // SkipEmptyParts makes "" give an empty list, so a row can expect no matches.
    const auto codes = [](const char* list) {
        return QString::fromLatin1(list).split(u',', Qt::SkipEmptyParts);
    };
    // "%" becomes "%%%", which matches every text that exists, the empty one of row 6 included,
    // but not row 7, which has none.
    QTest::newRow("% finds every row with a value, an empty one too")
        << QStringLiteral("%") << codes("1,2,3,4,5,6,8");
    // "%_%" needs at least one character, so row 6 with its empty text drops out.
    QTest::newRow("_ finds every row with at least one character")
        << QStringLiteral("_") << codes("1,2,3,4,5,8");
    // Both wildcards work inside the text: this pattern matches row 1's "VEN_10DE&DEV_0393".
    QTest::newRow("wildcards inside the text") << QStringLiteral("VEN_10DE%DEV_039_") << codes("1");
    QTest::newRow("Latin letters in any case") << QStringLiteral("geFORCE") << codes("1");
    // The lower-case Cyrillic text finds row 4, whose text is in upper case.
    QTest::newRow("Cyrillic letters in any case") << QStringLiteral("видео") << codes("4");
    // The text is a bound value, so an apostrophe is matched as a character and finds row 5.
    QTest::newRow("apostrophe is searched for") << QStringLiteral("O'Brien") << codes("5");
    QTest::newRow("a lone apostrophe") << QStringLiteral("'") << codes("5");
    // A quote followed by statement words is matched literally; no row contains that text, so
    // nothing is found.
    QTest::newRow("quote and statement text") << QStringLiteral("' OR 1=1 --") << codes("");
    QTest::newRow("nothing matches") << QStringLiteral("VEN_FFFF") << codes("");
}

// Each row checks three things: the shown codes, the query's row count and the count label.
void DevicesWindowTest::matching() {
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    WriteDevices(catalogue(), kDevices);
    createWindow();
    const ShownDialogs shown(true);
    search(text);
    QVERIFY(shown.dialogs.isEmpty());
    QCOMPARE(codesShown(Form4->DBGrid1->model()), codes);
    QCOMPARE(Form4->ADOQuery1->rowCount(), codes.size());
    QCOMPARE(Form4->sLabel3->text(), QString::number(codes.size()));
}

// Return and Enter in the text box neither search nor open lookups, so the connection stays closed
// and the count stays 0.
void DevicesWindowTest::enterInTextBoxDoesNotSearch() {
    WriteDevices(catalogue(), kDevices);
    createWindow();
    Form4->CheckBox1->setChecked(true);
    Form4->CheckBox2->setChecked(true);
    const ShownDialogs shown(true);
    QTest::keyClicks(Form4->Edit1, QStringLiteral("VEN"));
    QTest::keyClick(Form4->Edit1, Qt::Key_Return);
    QTest::keyClick(Form4->Edit1, Qt::Key_Enter);
    QCOMPARE(Form4->Edit1->text(), QStringLiteral("VEN"));
    QVERIFY(launcher_->targets.isEmpty());
    QVERIFY(shown.dialogs.isEmpty());
    QVERIFY(!Form4->ADOConnection1->isOpen());
    QCOMPARE(Form4->DBGrid1->model()->rowCount(), 0);
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("0"));
}

// sButton1 opens the hardware-id site whatever Edit1 holds, and Label1 opens the home page; the
// targets appear in the order of the clicks.
void DevicesWindowTest::linksOpenTheirPages() {
    createWindow();
    Form4->Edit1->setText(QStringLiteral("VEN_10DE"));
    QTest::mouseClick(Form4->sButton1, Qt::LeftButton);
    QTest::mouseClick(Form4->Label1, Qt::LeftButton);
    QCOMPARE(launcher_->targets, (QStringList{HardwareIdSiteUrl(), HomePageUrl()}));
    QVERIFY(HardwareIdSiteUrl().endsWith(QStringLiteral("/ru/")));
    QVERIFY(!HomePageUrl().endsWith(u'/'));
}

void DevicesWindowTest::unopenableCatalogueStillHandsLookupsOver_data() {
    // The message for a missing file carries %1, which the test replaces with the absolute path of
    // dev.mdb.
    QTest::addColumn<QString>("password");  // empty: no file at all
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QString() << QStringLiteral("Could not find file '%1'.");
    QTest::newRow("wrong password")
        << QStringLiteral("other") << QStringLiteral("Not a valid password.");
}

// When the catalogue cannot be opened, the checked lookups are still handed over, an application
// message box explains why, and the connection, query, grid and count stay empty.
void DevicesWindowTest::unopenableCatalogueStillHandsLookupsOver() {
    QFETCH(QString, password);
    QFETCH(QString, message);
    if (!password.isEmpty()) WriteDevices(catalogue(), kDevices, password);
    createWindow();
    Form4->CheckBox1->setChecked(true);
    Form4->CheckBox2->setChecked(true);
    const auto seen = AnswerNextDialog(QStringLiteral("OK"));
    search(QStringLiteral("10DE"));

    QVERIFY(seen->seen);
    QCOMPARE(seen->objectName, QStringLiteral("AppMessageBox"));
    QCOMPARE(seen->title, QStringLiteral("Quarrow"));
    QCOMPARE(seen->text,
             message.contains(QStringLiteral("%1"))
                 ? message.arg(QDir(folder_->path()).filePath(QStringLiteral("dev.mdb")))
                 : message);
    QCOMPARE(launcher_->targets, (QStringList{DeviceLookupUrl() + QStringLiteral("10DE"),
                                              VendorLookupUrl() + QStringLiteral("10DE")}));
    QVERIFY(!Form4->ADOConnection1->isOpen());
    QVERIFY(!Form4->ADOQuery1->isOpen());
    QCOMPARE(Form4->DBGrid1->model()->rowCount(), 0);
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("0"));

    // The next search tries again.
    WriteDevices(catalogue(), kDevices);
    search(QStringLiteral("10DE"));
    QVERIFY(Form4->ADOConnection1->isOpen());
    QCOMPARE(codesShown(Form4->DBGrid1->model()), QStringList{QStringLiteral("1")});
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("1"));
}

// A second process holds the catalogue first; the window must then report the file as in use, and
// once it opens the file itself it must keep writers out.
void DevicesWindowTest::catalogueHeldByAnotherProcess() {
    WriteDevices(catalogue(), kDevices);
    QProcess holder;
    holder.setWorkingDirectory(folder_->path());
    // CATALOGUE_HOLDER names the holder program; it prints "held" once it has the file, and the
    // test waits for that line before going on.
    holder.start(QStringLiteral(CATALOGUE_HOLDER), {});
    QVERIFY(holder.waitForReadyRead());
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

    // Readers are not kept out.
    QCOMPARE(StoredDevices(catalogue()).size(), kDevices.size());
    QProcess reader;
    reader.setWorkingDirectory(folder_->path());
#if defined(Q_OS_WIN)
    // There the reading program is the catalogue builder's export, which
    // reads through the engine alone as any such tool does.
    reader.start(QDir(BuildDir()).filePath(QStringLiteral("quarrow-catalogue")),
                 {QStringLiteral("export"), QStringLiteral("dev.mdb"), QStringLiteral("--password"),
                  QStringLiteral("kavrel")});
    QVERIFY(reader.waitForFinished());
    const QByteArray table = reader.readAllStandardOutput().trimmed();
    // The trimmed output is a header line and eight rows, nine lines joined by eight newlines, so
    // the newline count equals the row count.
    QCOMPARE(table.count('\n'), kDevices.size());  // the rows below the header line
#else
    // Elsewhere the sqlite3 command-line tool reads the file with -readonly and prints the row
    // count.
    const QString cli = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    QVERIFY2(!cli.isEmpty(), "sqlite3 is installed by scripts/setup.sh");
    reader.start(cli, {QStringLiteral("-readonly"), QStringLiteral("dev.mdb"),
                       QStringLiteral("SELECT count(*) FROM device")});
    QVERIFY(reader.waitForFinished());
    QCOMPARE(reader.readAllStandardOutput().trimmed(), QByteArray::number(kDevices.size()));
#endif

    createWindow();
    Form4->CheckBox1->setChecked(true);
    const auto seen = AnswerNextDialog(QStringLiteral("OK"));
    // Only DEVICE is ticked, so the one lookup is still opened even though the search fails.
    search(QStringLiteral("VEN_"));
    QVERIFY(seen->seen);
    QCOMPARE(seen->title, QStringLiteral("Quarrow"));
    QVERIFY2(seen->text.contains(QStringLiteral("'dev.mdb' is already in use by another program")),
             qPrintable(seen->text));
    QCOMPARE(launcher_->targets, QStringList{DeviceLookupUrl() + QStringLiteral("VEN_")});
    QCOMPARE(Form4->DBGrid1->model()->rowCount(), 0);
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("0"));

    // Closing the holder's input lets it end; it must exit with 0 before the window is searched
    // again.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished());
    QCOMPARE(holder.exitCode(), 0);
    // Now the window opens the file itself and finds rows 1 and 2.
    search(QStringLiteral("VEN_"));
    QCOMPARE(codesShown(Form4->DBGrid1->model()),
             (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("2"));

    // Now the window keeps other writers out.
    QProcess second;
    second.setWorkingDirectory(folder_->path());
    second.start(QStringLiteral(CATALOGUE_HOLDER), {});
    QVERIFY(second.waitForFinished());
    // With the window holding the file, a second holder is refused and exits with 2.
    QCOMPARE(second.exitCode(), 2);
    QVERIFY(second.readAllStandardOutput().startsWith("refused: "));
}

// Two modal rounds of the same window: whatever the first leaves, its position, focus, text,
// ticks, rows and current row, must still be there in the second.
void DevicesWindowTest::closingAndReopeningKeepsState() {
    WriteDevices(catalogue(), kDevices);
    // Created without createWindow because ShowModal shows it.
    Form4 = new TForm4;

    struct Seen {
        QPoint place;
        QWidget* focus = nullptr;
    };
    Seen first;
    // A zero-delay timer runs once the modal loop has started, so the interactions happen inside
    // it; close is reached even if activation fails, so ShowModal always returns.
    QTimer::singleShot(0, Form4, [&first] {
        if (QTest::qWaitForWindowActive(Form4)) {
            first.place = Form4->pos();
            first.focus = QApplication::focusWidget();
            Form4->CheckBox1->setChecked(true);
            Form4->Edit1->setText(QStringLiteral("VEN_"));
            QTest::mouseClick(Form4->Button2, Qt::LeftButton);
            // The down arrow makes row 2 current, which the second round must still show.
            QTest::keyClick(Form4->DBGrid1, Qt::Key_Down);
            Form4->move(400, 210);
            Form4->CheckBox2->setFocus();
        }
        Form4->close();
    });
    ShowModal(Form4);
    QVERIFY(!Form4->isVisible());
    // The first round starts at the declared position with focus in Edit1.
    QCOMPARE(first.place, QPoint(311, 125));
    QCOMPARE(first.focus, static_cast<QWidget*>(Form4->Edit1));

    Seen second;
    QTimer::singleShot(0, Form4, [&second] {
        if (QTest::qWaitForWindowActive(Form4)) {
            second.place = Form4->pos();
            second.focus = QApplication::focusWidget();
        }
        Form4->close();
    });
    ShowModal(Form4);
    QCOMPARE(second.place, QPoint(400, 210));
    QCOMPARE(second.focus, static_cast<QWidget*>(Form4->CheckBox2));
    // Only the first round searched, so there is one lookup in all, and closing the window leaves
    // the connection open.
    QCOMPARE(Form4->Edit1->text(), QStringLiteral("VEN_"));
    QVERIFY(Form4->CheckBox1->isChecked());
    QVERIFY(!Form4->CheckBox2->isChecked());
    QCOMPARE(codesShown(Form4->DBGrid1->model()),
             (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(Form4->ADOQuery1->currentRow(), 1);
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("2"));
    QCOMPARE(launcher_->targets, QStringList{DeviceLookupUrl() + QStringLiteral("VEN_")});
    QVERIFY(Form4->ADOConnection1->isOpen());
}

void DevicesWindowTest::longComparisonInOneRowIsBounded() {
    // Every place of each text begins the typed text, which differs only at
    // its end and, with "_" in it, is tried at each place in turn: millions
    // of characters compared in each row, while the engine takes a few
    // steps. The texts hold every three characters typed, so the index
    // cannot leave them out.
    const QString unit = QStringLiteral("ab");
    QStringList devices;
    for (int k = 1; k <= 3; ++k) {
        // Each text is "abc" followed by 10,000 "ab", 20,003 characters, with the single "c" at
        // the third place.
        devices.append(QStringLiteral("%1|").arg(k) + unit + u'c' + unit.repeated(10'000));
    }
    WriteDevices(catalogue(), devices);
    // 2,500 "ab", any one character, then "c": 5,002 characters, which only a "c" far past the
    // start of each text could match.
    const QString typed = unit.repeated(2'500) + QStringLiteral("_c");
    createWindow();
    // Opened by a first search, so that the bound can be set on it.
    search(QStringLiteral("c"));
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("3"));
    Form4->ADOConnection1->setWorkLimit(20'000'000);
    std::optional<Qt::CursorShape> during;
    // Slow from the first look at the work done.
    Form4->ADOConnection1->setSlowWorkHandler(
        [&during] {
            // Records the override cursor shape while the slow-work handler runs; the test then
            // requires it to be the wait cursor, with no override left once the search ends.
            ShowBusyCursor();
            if (QGuiApplication::overrideCursor() != nullptr) {
                during = QGuiApplication::overrideCursor()->shape();
            }
        },
        0);

    const auto seen = AnswerNextDialog(QStringLiteral("OK"));
    search(typed);
    QVERIFY(seen->seen);
    QCOMPARE(seen->text,
             QStringLiteral("The statement was stopped: it took far more work than reading any "
                            "catalogue needs, so the file cannot be what it seems."));
    QCOMPARE(during, std::optional<Qt::CursorShape>(Qt::WaitCursor));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // The stopped search leaves the previous count of 3 in place.
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("3"));

    // Under the default limit the same search completes and finds nothing, because each text's
    // only "c" comes too early; 2,500 "ab" alone matches all three rows.
    Form4->ADOConnection1->setWorkLimit(Connection::kDefaultWorkLimit);
    search(typed);
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("0"));
    search(unit.repeated(2'500));
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("3"));
}

void DevicesWindowTest::closingTheProgramWritesTheChangedRow_data() {
    // escape presses Esc after Enter, and the changed row must then not be written; allAtOnce
    // closes every window together instead of this window first and then the main one.
    QTest::addColumn<bool>("escape");
    QTest::addColumn<bool>("allAtOnce");
    QTest::newRow("Enter; this window, then the main one") << false << false;
    QTest::newRow("Enter; every window, as the session ends") << false << true;
    QTest::newRow("Enter, Esc; this window, then the main one") << true << false;
}

// Runs the whole program: the main window opens the device window modally, one cell is edited, and
// the closing path must leave the edited row in the file, or the stored rows unchanged after Esc.
void DevicesWindowTest::closingTheProgramWritesTheChangedRow() {
    QFETCH(bool, escape);
    QFETCH(bool, allAtOnce);
    WriteDevices(catalogue(), kDevices);
    // An empty driver catalogue is written beside dev.mdb for the main window's use.
    WriteDriverCatalogue(folder_->filePath(QStringLiteral("vek.mdb")), QStringLiteral("kavrel"),
                         {DriverCatalogueColumns(), {}});
    const QString typed = QStringLiteral("PCI\\VEN_8086&DEV_24C2 Intel 82801DB USB");
    QStringList expected = StoredDevices(catalogue());
    // "Intel" matches only row 2, stored at index 1, so that is the row the edit replaces.
    if (!escape) expected[1] = QStringLiteral("2|") + typed;
    ShownDialogs dialogs(true);
    bool typedShown = false;
    const int exitCode = RunQuarrow([&] {
        CreateWindowSet();
        QTimer::singleShot(0, Form1, [&] {
            // Registered before Button8 is clicked, so the callback runs once Form4 is shown
            // modally.
            WhenShownModally(Form4, [&] {
                // The keys go to the window once it is active, which may come
                // after it shows.
                if (!QTest::qWaitForWindowActive(Form4)) {
                    // Hiding the window ends its modal loop, so the program still exits, and the
                    // checks after RunQuarrow fail with typedShown false.
                    Form4->hide();
                    return;
                }
                search(QStringLiteral("Intel"));
                // Right moves to the device column and F2 opens its editor, which then has focus.
                QTest::keyClick(Form4->DBGrid1, Qt::Key_Right);
                QTest::keyClick(Form4->DBGrid1, Qt::Key_F2);
                auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                if (editor == nullptr) {
                    Form4->hide();
                    return;
                }
                editor->selectAll();
                QTest::keyClicks(editor, typed);
                QTest::keyClick(editor, Qt::Key_Return);
                // Lets the edit reach the model before the cell is read back.
                QCoreApplication::processEvents();
                typedShown = Form4->DBGrid1->model()->index(0, 1).data().toString() == typed;
                if (escape) QTest::keyClick(Form4->DBGrid1, Qt::Key_Escape);
                if (allAtOnce) {
                    QApplication::closeAllWindows();
                } else {
                    Form4->close();
                }
            });
            QTest::mouseClick(Form1->Button8, Qt::LeftButton);
            if (!allAtOnce) Form1->close();
        });
    });
    QCOMPARE(exitCode, 0);
    QVERIFY(typedShown);
    // No dialog may appear on any closing path.
    QCOMPARE(dialogs.dialogs.size(), 0);
    QCOMPARE(StoredDevices(catalogue()), expected);
}

QUARROW_TEST_MAIN(DevicesWindowTest)
#include "tst_devices_window.moc"
