#include "ModalWindow.h"
#include "WindowSet.h"
#include "WindowTestSupport.h"
#include "mainwindow/TForm1.h"
#include "program/Startup.h"
#include "vendors/TForm3.h"
#include "vendors/VendorPages.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace quarrow;
using namespace quarrow::test;

class VendorLinksTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensAtItsPlaceAfterTheUserMovedIt();
    void vendorButtonOpensItsOwnPage_data();
    void vendorButtonOpensItsOwnPage();
    void keyboardReachesEveryButton();
    void focusReturnsToTheButtonThatHadIt();
    void addressLabelOpensHomePage();

private:
    // Shows the window from the main window's "Производители" and runs
    // `action` while it is up; the action's last step closes it.
    void showVendors(const std::function<void()>& action);

    std::unique_ptr<WindowFixture> windows_;
    std::unique_ptr<RecordingLauncher> launcher_;
};

void VendorLinksTest::init() {
    windows_ = std::make_unique<WindowFixture>();
    launcher_ = std::make_unique<RecordingLauncher>();
    windows_->writeDrivers({});
    QVERIFY(windows_->open());
    // The tests look at its controls before it is first shown, which would
    // make them.
    Form3->makeContents();
}

void VendorLinksTest::cleanup() {
    windows_.reset();
    launcher_.reset();
}

void VendorLinksTest::showVendors(const std::function<void()>& action) {
    WhenShownModally(Form3, action);
    QTest::mouseClick(Form1->Button7, Qt::LeftButton);
    QVERIFY(!Form3->isVisible());
}

// Not where the user left it: where it opened the first time, which the
// declared layout gives.
void VendorLinksTest::opensAtItsPlaceAfterTheUserMovedIt() {
    QList<QPoint> shownAt;
    for (int showing = 0; showing < 2; ++showing) {
        showVendors([&] {
            shownAt.append(Form3->pos());
            Form3->move(10, 10);
            Form3->close();
        });
    }
    QCOMPARE(shownAt.size(), 2);
    QVERIFY(shownAt[0] != QPoint(10, 10));
    QCOMPARE(shownAt[1], shownAt[0]);
}

void VendorLinksTest::vendorButtonOpensItsOwnPage_data() {
    QTest::addColumn<QString>("name");
    for (int k = 1; k <= 26; ++k) {
        const QString name = QStringLiteral("sButton%1").arg(k);
        QTest::newRow(qPrintable(name)) << name;
    }
}

// Each vendor button hands its own page, and only that, to the desktop, every
// time it is clicked; the window stays open.
void VendorLinksTest::vendorButtonOpensItsOwnPage() {
    QFETCH(QString, name);
    auto* button = Form3->findChild<QPushButton*>(name);
    QVERIFY(button != nullptr);
    const QString page = VendorSupportUrl(name);
    QVERIFY(page.startsWith(u"http://"));

    QWidget* atCentre = nullptr;
    bool stayedOpen = false;
    showVendors([&] {
        atCentre = Form3->childAt(button->geometry().center());
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        stayedOpen = Form3->isVisible();
        Form3->close();
    });
    // Drawn in front of the group box, so the click reaches the button.
    QCOMPARE(atCentre, button);
    QVERIFY(stayedOpen);
    QCOMPARE(launcher_->targets, (QStringList{page, page}));
}

// Tab goes through all 26 buttons and back to the first; Space clicks the
// one that has the focus. The order itself is in the declared layout.
void VendorLinksTest::keyboardReachesEveryButton() {
    QStringList visited;
    QStringList pages;
    showVendors([&] {
        for (int step = 0; step <= 26; ++step) {
            auto* focused = qobject_cast<QPushButton*>(Form3->focusWidget());
            if (focused == nullptr) break;
            visited.append(focused->objectName());
            pages.append(VendorSupportUrl(focused->objectName()));
            QTest::keyClick(focused, Qt::Key_Space);
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        Form3->close();
    });
    QCOMPARE(visited.size(), 27);
    QCOMPARE(visited.last(), visited.first());
    QCOMPARE(QSet<QString>(visited.begin(), visited.end()).size(), 26);
    // 27 hand-overs, 26 different pages.
    QCOMPARE(launcher_->targets, pages);
    QCOMPARE(QSet<QString>(pages.begin(), pages.end()).size(), 26);
}

void VendorLinksTest::focusReturnsToTheButtonThatHadIt() {
    QWidget* firstFocus = nullptr;
    showVendors([&] {
        firstFocus = Form3->focusWidget();
        for (int step = 0; step < 3; ++step) QTest::keyClick(Form3->focusWidget(), Qt::Key_Tab);
        Form3->close();
    });
    QCOMPARE(firstFocus, Form3->sButton1);

    QWidget* secondFocus = nullptr;
    showVendors([&] {
        secondFocus = Form3->focusWidget();
        QTest::keyClick(Form3->focusWidget(), Qt::Key_Return);
        Form3->close();
    });
    QCOMPARE(secondFocus, Form3->sButton4);
    QCOMPARE(launcher_->targets, QStringList{VendorSupportUrl(u"sButton4")});
}

void VendorLinksTest::addressLabelOpensHomePage() {
    bool stayedOpen = false;
    showVendors([&] {
        QTest::mouseClick(Form3->Label2, Qt::LeftButton);
        stayedOpen = Form3->isVisible();
        Form3->close();
    });
    QVERIFY(stayedOpen);
    QCOMPARE(launcher_->targets,
             QStringList{QStringLiteral("http://") + QStringLiteral(QUARROW_HOME_HOST)});
}

QUARROW_TEST_MAIN(VendorLinksTest)
#include "tst_vendor_links.moc"
