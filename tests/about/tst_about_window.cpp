/*
 * Tests the About window, Form2, as the main window's Button3 opens it: its nineteen text lines,
 * the version box, focus, centring, closing and the address label. Each test gets a fresh
 * WindowFixture and RecordingLauncher from init. start writes the given rows into the driver
 * catalogue and opens the main window. showAbout then clicks Button3, records what the modal
 * window shows and closes it with OK. BoxWatcher counts any message boxes that appear meanwhile,
 * and the launcher's targets show whether anything was opened outside the program.
 */
#include "ModalWindow.h"
#include "WindowSet.h"
#include "WindowTestSupport.h"
#include "about/TForm2.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "mainwindow/TForm1.h"
#include "program/Startup.h"
#include "stores/DriverCatalogue.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QTextBlock>
#include <QtTest>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// One eight-value driver row; only the name and the last value, ver, differ between tests, and ver
// is what the version box is expected to show.
QStringList driverWithVersion(const QString& name, const QString& ver) {
    return {name,
            QStringLiteral("Видеокарта"),
            QStringLiteral("Windows XP"),
            QStringLiteral("12 МБ"),
            QStringLiteral("1.0"),
            QStringLiteral("example.com/d.zip"),
            QStringLiteral("http://example.com/d.zip"),
            ver};
}

// Answers every message box that appears while it lives by closing it, and
// keeps what each one showed; so a test can tell that no box appeared at all.
class BoxWatcher : public QObject {
public:
    BoxWatcher() { qApp->installEventFilter(this); }
    ~BoxWatcher() override { qApp->removeEventFilter(this); }
    QList<SeenDialog> seen;

protected:
    // The event always goes on to the box, since false is returned; the reject is queued, so it
    // runs from the next event loop, the box's own, not inside its Show event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box != nullptr && event->type() == QEvent::Show) {
            seen.append(Describe(box));
            QMetaObject::invokeMethod(box, &QDialog::reject, Qt::QueuedConnection);
        }
        return false;
    }
};

// What the About window showed while it was up.
struct Showing {
    QStringList lines;
    QString version;
    QWidget* focus = nullptr;
    bool centred = true;
};

void checkAboutText(const QStringList& lines) {
    QCOMPARE(lines.size(), 19);
    const QString empty;
    QCOMPARE(lines[0], QStringLiteral("Текущая версия базы:"));
    QCOMPARE(lines[1], empty);
    QCOMPARE(lines[2], QStringLiteral("Quarrow v1.3"));
    QCOMPARE(lines[3], QStringLiteral("Программа поиска драйверов"));
    QCOMPARE(lines[4], empty);
    const QString credits[] = {QStringLiteral("Автор: "), QStringLiteral("Страна: "),
                               QStringLiteral("Город: "), QStringLiteral("Сайт: "),
                               QStringLiteral("Mail: "),  QStringLiteral("ICQ: ")};
    for (int k = 0; k < 6; ++k) {
        QVERIFY2(lines[5 + k].startsWith(credits[k]), qPrintable(lines[5 + k]));
        QVERIFY(lines[5 + k].size() > credits[k].size());
    }
    QCOMPARE(lines[8], QStringLiteral("Сайт: ") + QStringLiteral(QUARROW_HOME_HOST));
    QCOMPARE(lines[11], empty);
    QCOMPARE(lines[12], QStringLiteral("Особая благодарность журналистам:"));
    QCOMPARE(lines[13], empty);
    QVERIFY2(QRegularExpression(QStringLiteral("^ {4}\\S+ {3}\\(\\S[^()]*\\)$"))
                 .match(lines[14])
                 .hasMatch(),
             qPrintable(lines[14]));
    QCOMPARE(lines[15], empty);
    QVERIFY2(QRegularExpression(QStringLiteral("^ {9}\\S+ {3}\\(\\S[^()]*\\)$"))
                 .match(lines[16])
                 .hasMatch(),
             qPrintable(lines[16]));
    QCOMPARE(lines[17], empty);
    QVERIFY(!lines[18].trimmed().isEmpty());
}

}  // namespace

class AboutWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void memoAndVersionBoxBeforeTheFirstShowing();
    void everyShowingReadsTheVersionAfresh();
    void missingCatalogueIsReportedAndTheWindowShownAnyway();
    void emptyTableShowsNoVersionAndNoError();
    void onlyOkCloses_data();
    void onlyOkCloses();
    void addressLabelOpensHomePageAndStaysOpen();

private:
    void start(const QList<QStringList>& rows);
    // Shows the window from the main window's "О программе ? ", notes what
    // it shows and closes it with OK.
    Showing showAbout();

    std::unique_ptr<WindowFixture> windows_;
    std::unique_ptr<RecordingLauncher> launcher_;
};

void AboutWindowTest::init() {
    windows_ = std::make_unique<WindowFixture>();
    launcher_ = std::make_unique<RecordingLauncher>();
}

void AboutWindowTest::cleanup() {
    windows_.reset();
    launcher_.reset();
}

void AboutWindowTest::start(const QList<QStringList>& rows) {
    windows_->writeDrivers(rows);
    QVERIFY(windows_->open());
}

Showing AboutWindowTest::showAbout() {
    Showing showing;
    // Set up before the click on Button3, because that click does not return while the window is
    // up; the callback runs once it shows, and clicking OK ends the showing.
    WhenShownModally(Form2, [&] {
        showing.lines = Form2->memo->toPlainText().split(u'\n');
        showing.version = Form2->DBEdit1->text();
        showing.focus = Form2->focusWidget();
        for (QTextBlock block = Form2->memo->document()->begin(); block.isValid();
             block = block.next()) {
            // A block's own alignment counts when it has one, otherwise the document's default;
            // any block not horizontally centred clears `centred`.
            const Qt::Alignment alignment =
                block.blockFormat().hasProperty(QTextFormat::BlockAlignment)
                    ? block.blockFormat().alignment()
                    : Form2->memo->document()->defaultTextOption().alignment();
            if (!(alignment & Qt::AlignHCenter)) showing.centred = false;
        }
        QTest::mouseClick(Form2->sButton1, Qt::LeftButton);
    });
    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    return showing;
}

// How the memo and the version box look and what they hold before the
// window is first shown; their places, fonts and captions are in the
// declared layout.
void AboutWindowTest::memoAndVersionBoxBeforeTheFirstShowing() {
    start({driverWithVersion(QStringLiteral("GeForce"), QStringLiteral("2026.1"))});
    Form2->makeContents();

    QTextEdit* memo = Form2->memo;
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->frameShadow(), QFrame::Sunken);
    QCOMPARE(memo->palette().color(QPalette::Base), QColor(197, 207, 235));
    QCOMPARE(memo->palette().color(QPalette::Text), QColor(Qt::black));

    QVERIFY(!Form2->DBEdit1->hasFrame());
    // It lies in front of the memo's first line.
    QCOMPARE(Form2->GroupBox3->childAt(Form2->DBEdit1->geometry().center()), Form2->DBEdit1);

    // Nothing is read before the first showing.
    QVERIFY(!Form2->ADOConnection1->isOpen());
    QVERIFY(!Form2->ADOQuery1->isOpen());
}

void AboutWindowTest::everyShowingReadsTheVersionAfresh() {
    // Two rows: the first showing must give the first row's ver, 2026.1; once that row is deleted,
    // the second showing must give 2025.9, which shows the query is read again rather than kept.
    start({driverWithVersion(QStringLiteral("GeForce"), QStringLiteral("2026.1")),
           driverWithVersion(QStringLiteral("Radeon"), QStringLiteral("2025.9"))});
    BoxWatcher boxes;

    const Showing first = showAbout();
    checkAboutText(first.lines);
    QCOMPARE(first.version, QStringLiteral("2026.1"));
    QCOMPARE(first.focus, Form2->sButton1);
    QVERIFY(first.centred);
    // Hiding closes neither the connection nor the query.
    QVERIFY(Form2->ADOConnection1->isOpen());
    QVERIFY(Form2->ADOQuery1->isOpen());
    QCOMPARE(Form2->ADOQuery1->sqlText(), QStringLiteral("SELECT * FROM table_1 "));

    {
        // The catalogue changes between the showings: its first row goes.
        Connection writer(AboutCatalogueConnectionString());
        // DenyNone lets this second connection open the file while Form2's connection, shown above
        // to stay open, still holds it.
        writer.setMode(ShareMode::DenyNone);
        Query rows(&writer, QStringLiteral("writer"));
        rows.setSelect(QStringLiteral("table_1"));
        rows.open();
        // The freshly opened query stands on its first row, so the 2026.1 row is the one removed.
        rows.deleteCurrent();
    }

    const Showing second = showAbout();
    checkAboutText(second.lines);
    QCOMPARE(second.lines, first.lines);
    QCOMPARE(second.version, QStringLiteral("2025.9"));
    QCOMPARE(second.focus, Form2->sButton1);
    QVERIFY(boxes.seen.isEmpty());
    QVERIFY(launcher_->targets.isEmpty());
}

void AboutWindowTest::missingCatalogueIsReportedAndTheWindowShownAnyway() {
    start({driverWithVersion(QStringLiteral("GeForce"), QStringLiteral("2026.1"))});
    // The main window's connection lets go of the file first: Windows deletes
    // no file that a program holds open.
    Form1->ADOConnection1->close();
    // Each of the two showings below must raise its own critical box, one more each time, with the
    // text still complete, the version empty and the connection left closed.
    QVERIFY(QFile::remove(windows_->filePath(QStringLiteral("vek.mdb"))));
    BoxWatcher boxes;

    for (int showing = 1; showing <= 2; ++showing) {
        const Showing shown = showAbout();
        QCOMPARE(boxes.seen.size(), showing);
        const SeenDialog& box = boxes.seen.back();
        QCOMPARE(box.objectName, QStringLiteral("AppMessageBox"));
        QCOMPARE(box.icon, int(QMessageBox::Critical));
        QVERIFY(!box.text.isEmpty());
        checkAboutText(shown.lines);
        QVERIFY(shown.version.isEmpty());
        QVERIFY(!Form2->ADOConnection1->isOpen());
    }
}

void AboutWindowTest::emptyTableShowsNoVersionAndNoError() {
    // No rows: the query still opens and no box appears; there is simply no version to show.
    start({});
    BoxWatcher boxes;
    const Showing shown = showAbout();
    QVERIFY(boxes.seen.isEmpty());
    checkAboutText(shown.lines);
    QVERIFY(shown.version.isEmpty());
    QVERIFY(Form2->ADOQuery1->isOpen());
}

void AboutWindowTest::onlyOkCloses_data() {
    QTest::addColumn<int>("key");
    // Enter and Space act on the focused widget, which earlier tests show is OK.
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void AboutWindowTest::onlyOkCloses() {
    QFETCH(int, key);
    start({driverWithVersion(QStringLiteral("GeForce"), QStringLiteral("2026.1"))});
    bool openAfterClose = false;
    bool openAfterEscape = false;
    // close(), a close event as the title bar sends, and Escape must each leave the window
    // visible; only the final key on OK closes it.
    WhenShownModally(Form2, [&] {
        Form2->close();
        QCloseEvent fromTitleBar;
        QApplication::sendEvent(Form2, &fromTitleBar);
        openAfterClose = Form2->isVisible();
        QTest::keyClick(Form2->focusWidget(), Qt::Key_Escape);
        openAfterEscape = Form2->isVisible();
        QTest::keyClick(Form2->focusWidget(), Qt::Key(key));
    });
    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    QVERIFY(openAfterClose);
    QVERIFY(openAfterEscape);
    QVERIFY(!Form2->isVisible());
}

void AboutWindowTest::addressLabelOpensHomePageAndStaysOpen() {
    start({driverWithVersion(QStringLiteral("GeForce"), QStringLiteral("2026.1"))});
    bool stayedOpen = false;
    WhenShownModally(Form2, [&] {
        // The click must record the home page with the launcher and leave the window open; OK then
        // ends the showing.
        QTest::mouseClick(Form2->Label1, Qt::LeftButton);
        stayedOpen = Form2->isVisible();
        QTest::mouseClick(Form2->sButton1, Qt::LeftButton);
    });
    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    QVERIFY(stayedOpen);
    QCOMPARE(launcher_->targets,
             QStringList{QStringLiteral("http://") + QStringLiteral(QUARROW_HOME_HOST)});
}

QUARROW_TEST_MAIN(AboutWindowTest)
#include "tst_about_window.moc"
