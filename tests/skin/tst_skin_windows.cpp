/*
 * Runs the program's windows inside the test and checks how the Shine skin is applied: sections
 * and stylesheet styling on windows and controls, on dialogs, boxes and menus, on label colours
 * and transparency, on the logo and icons, on declared fonts, and on text contrast. `init` writes
 * a one-row catalogue into a temporary current folder, then creates and shows Form1 with no skin.
 * `loadShine` writes the packed skin into a separate folder and switches on Form1's skin manager
 * there. `showAll` creates any missing windows and waits until each is exposed. `cleanup` destroys
 * the windows and clears the application stylesheet, so every test starts with the plain look.
 */
#include "CatalogueWriter.h"
#include "SkinFixtures.h"
#include "WindowSet.h"
#include "WindowTestSupport.h"
#include "about/TForm2.h"
#include "devices/TForm4.h"
#include "devices/TForm5.h"
#include "dialogs/Dialogs.h"
#include "mainwindow/TForm1.h"
#include "program/Startup.h"
#include "skin/SkinManager.h"
#include "skin/ThirdParty.h"
#include "vendors/TForm3.h"

#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace quarrow;
using namespace quarrow::test;
using namespace Qt::StringLiterals;

namespace {

// The text colour the Shine skin gives labels; it is compared after loading.
const QColor kSkinText = QColor::fromString(u"#1d2a36");

// Any name other than Form1 to Form4 gives Form5, which stays null until `showAll` has run.
QWidget* windowNamed(const QString& name) {
    if (name == u"Form1") return Form1;
    if (name == u"Form2") return Form2;
    if (name == u"Form3") return Form3;
    if (name == u"Form4") return Form4;
    return Form5;
}

// Gives an empty string when the widget has no `skinSection` property.
QString sectionOf(const QWidget* widget) { return widget->property("skinSection").toString(); }

// A widget styled through a stylesheet is drawn by Qt's `QStyleSheetStyle`. That class is not
// public, so it is matched by class name.
bool styledBySkin(const QWidget* widget) {
    return qstrcmp(widget->style()->metaObject()->className(), "QStyleSheetStyle") == 0;
}

// Relative luminance: each sRGB channel is linearised, then weighted. White gives 1.0, black 0.0,
// and pure green (0,255,0) gives 0.7152.
double luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The contrast ratio, from 1 to 21. Black on white gives 1.05/0.05 = 21, while pure green on white
// gives 1.05/0.7652 ≈ 1.37, far below the 4.5 required below.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a dialog looked like to the skin while it was open.
struct SkinnedDialog {
    QString section;
    // The section of every push button in the dialog, in the order `findChildren` returns them.
    QStringList buttonSections;
    bool styled = false;
};

// Must be called before the call that opens the dialog, and `seen` must outlive it. The callback
// records the dialog's look and then presses Escape on it, so it closes and the test can go on.
void recordNextDialog(SkinnedDialog& seen) {
    WhenNextDialogAppears([&seen](QWidget* dialog) {
        seen.section = sectionOf(dialog);
        seen.styled = styledBySkin(dialog);
        for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
            seen.buttonSections << sectionOf(button);
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
}

}  // namespace

class SkinWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noSkinLeavesThePlainLookWithoutAMessage();
    void everyWindowAndControlTakesItsSection_data();
    void everyWindowAndControlTakesItsSection();
    void standardControlsTakeTheSectionOfTheirList();
    void dialogsBoxesAndMenusAreSkinned();
    void labelsFollowTheSkinAndKeepTheirLookWithout_data();
    void labelsFollowTheSkinAndKeepTheirLookWithout();
    void logoAndIconAreTheProgramsOwn();
    void declaredFontsOutlastTheSkin();
    void declaredTextColoursStayLegible_data();
    void declaredTextColoursStayLegible();

private:
    void loadShine();
    void showAll();

    // Both are created in `init` and reset in `cleanup`, the current folder last. `program_`
    // stands for the folder beside the program, where `loadShine` puts the skin.
    std::unique_ptr<TemporaryCurrentFolder> current_;
    std::unique_ptr<QTemporaryDir> program_;
};

void SkinWindowsTest::init() {
    current_ = std::make_unique<TemporaryCurrentFolder>();
    program_ = std::make_unique<QTemporaryDir>();
    // One header row and one driver row.
    WriteDriverCatalogue(current_->filePath(u"vek.mdb"_s), u"kavrel"_s,
                         {{u"Наименование"_s, u"Устройство"_s, u"os"_s, u"Размер"_s, u"Версия"_s,
                           u"url"_s, u"URLdr"_s, u"ver"_s},
                          {{u"GeForce 7300 GT"_s, u"Видеокарта"_s, u"Windows XP"_s, u"12 МБ"_s,
                            u"1.0"_s, u"example.com/d.zip"_s, QString(), u"2026.12"_s}}});
    // As at start-up: the main window first, its creation handler finds no
    // skin beside this test program; the skin comes before the other windows.
    Form1 = new TForm1;
    Form1->show();
}

// The windows go before the folders. The stylesheet is cleared because the skin sets it on the
// whole application, and the next test expects it empty.
void SkinWindowsTest::cleanup() {
    DestroyWindows();
    qApp->setStyleSheet(QString());
    program_.reset();
    current_.reset();
}

// The directory is given with a trailing slash, then the manager is switched on, then the skin is
// named. Calling this again reloads the skin, and the font test relies on that.
void SkinWindowsTest::loadShine() {
    WriteSkinArchive(program_->filePath(u"Shine.asz"_s), ShineFiles());
    TsSkinManager* manager = Form1->sSkinManager1;
    manager->setSkinDirectory(program_->path() + u'/');
    manager->setActive(true);
    manager->setSkinName(u"Shine"_s);
    // A QVERIFY inside this helper returns only from the helper; the failure is still recorded.
    QVERIFY(manager->skinLoaded());
}

// Windows that already exist are only shown again. Form5 gets a reader that returns an empty
// `HardwareScan`, so no real devices are read.
void SkinWindowsTest::showAll() {
    if (Form2 == nullptr) Form2 = new TForm2;
    if (Form3 == nullptr) Form3 = new TForm3;
    if (Form4 == nullptr) Form4 = new TForm4;
    if (Form5 == nullptr) {
        Form5 = new TForm5;
        Form5->setDeviceReader([] { return HardwareScan{}; });
    }
    for (QWidget* window :
         {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2), static_cast<QWidget*>(Form3),
          static_cast<QWidget*>(Form4), static_cast<QWidget*>(Form5)}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
}

// With no skin beside the test program, the manager stays off yet keeps the name Shine and a
// directory ending in a separator. The application stylesheet is empty, and no dialog is visible.
void SkinWindowsTest::noSkinLeavesThePlainLookWithoutAMessage() {
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QVERIFY(!Form1->sSkinManager1->active());
    QVERIFY(!Form1->sSkinManager1->skinLoaded());
    QCOMPARE(Form1->sSkinManager1->skinName(), u"Shine"_s);
    QVERIFY(Form1->sSkinManager1->skinDirectory().endsWith(QDir::separator()));
    QVERIFY(qApp->styleSheet().isEmpty());
    QVERIFY(!styledBySkin(Form1->Button9));
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QVERIFY2(!(window->isVisible() && qobject_cast<QDialog*>(window)),
                 qPrintable(window->objectName()));
    }
}

void SkinWindowsTest::everyWindowAndControlTakesItsSection_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<QString>("section");
    // `names("sButton1 sButton2")` splits on spaces; `numbered("sPanel", 1, 7)` gives sPanel1 to
    // sPanel7, both ends included.
    const auto names = [](const char* text) { return QString::fromUtf8(text).split(u' '); };
    const auto numbered = [](const char* stem, int from, int to) {
        QStringList list;
        for (int i = from; i <= to; ++i) list << QString::fromUtf8(stem) + QString::number(i);
        return list;
    };
    QTest::newRow("Form1 window") << "Form1" << QStringList{u"Form1"_s} << "FORM";
    QTest::newRow("Form1 panels") << "Form1" << numbered("sPanel", 1, 7) << "PANEL";
    QTest::newRow("Form1 skinned buttons") << "Form1" << names("sButton1 sButton2") << "BUTTON";
    QTest::newRow("Form1 messages line") << "Form1" << names("sEdit1") << "EDIT";
    QTest::newRow("Form1 push buttons")
        << "Form1" << names("Button1 Button2 Button3 Button5 Button6 Button7 Button8 Button9")
        << "BUTTON";
    QTest::newRow("Form1 text boxes")
        << "Form1" << names("Edit1 DBEdit1 DBEdit2 DBEdit3") << "EDIT";
    QTest::newRow("Form1 grid") << "Form1" << names("DBGrid1") << "EDIT";
    QTest::newRow("Form2 window") << "Form2" << names("Form2") << "FORM";
    QTest::newRow("Form2 panel") << "Form2" << names("sPanel2") << "PANEL";
    QTest::newRow("Form2 button") << "Form2" << names("sButton1") << "BUTTON";
    QTest::newRow("Form2 memo and version box") << "Form2" << names("memo DBEdit1") << "EDIT";
    QTest::newRow("Form2 group box") << "Form2" << names("GroupBox3") << "GROUPBOX";
    QTest::newRow("Form3 window") << "Form3" << names("Form3") << "FORM";
    QTest::newRow("Form3 vendor buttons") << "Form3" << numbered("sButton", 1, 26) << "SPEEDBUTTON";
    QTest::newRow("Form3 panel") << "Form3" << names("sPanel2") << "PANEL";
    QTest::newRow("Form3 group box") << "Form3" << names("GroupBox1") << "GROUPBOX";
    QTest::newRow("Form4 window") << "Form4" << names("Form4") << "FORM";
    QTest::newRow("Form4 panels") << "Form4" << numbered("sPanel", 1, 5) << "PANEL";
    QTest::newRow("Form4 buttons") << "Form4" << names("sButton1 Button2") << "BUTTON";
    QTest::newRow("Form4 text box and grid") << "Form4" << names("Edit1 DBGrid1") << "EDIT";
    QTest::newRow("Form4 check boxes") << "Form4" << names("CheckBox1 CheckBox2") << "CHECKBOX";
    QTest::newRow("Form4 button ЭТОТ ПК") << "Form4" << names("Button3") << "BUTTON";
    QTest::newRow("Form5 window") << "Form5" << names("Form5") << "FORM";
    QTest::newRow("Form5 panels") << "Form5" << names("sPanel1 sPanel2 sPanel4 sPanel5") << "PANEL";
    QTest::newRow("Form5 button") << "Form5" << names("Button1") << "BUTTON";
    QTest::newRow("Form5 grid") << "Form5" << names("Grid1") << "EDIT";
}

void SkinWindowsTest::everyWindowAndControlTakesItsSection() {
    QFETCH(QString, window);
    QFETCH(QStringList, controls);
    QFETCH(QString, section);
    loadShine();
    showAll();

    QWidget* top = windowNamed(window);
    for (const QString& name : controls) {
        // A control named like its window means the window itself, since `findChild` searches only
        // children.
        QWidget* control = name == window ? top : top->findChild<QWidget*>(name);
        QVERIFY2(control != nullptr, qPrintable(window + u'.' + name));
        QCOMPARE(sectionOf(control), section);
        QVERIFY2(styledBySkin(control), qPrintable(name));
    }
}

// Whatever a window holds besides its declared controls: every control of
// a listed class takes its list's section, and nothing else is given one.
void SkinWindowsTest::standardControlsTakeTheSectionOfTheirList() {
    loadShine();
    showAll();
    for (QWidget* window :
         {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2), static_cast<QWidget*>(Form3),
          static_cast<QWidget*>(Form4), static_cast<QWidget*>(Form5)}) {
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            // `ThirdPartySection` gives an empty string for classes it does not list. Controls
            // whose names start with `s` are left out of this check, and labels must never carry a
            // section.
            const QString listed = ThirdPartySection(widget->metaObject()->className());
            if (!listed.isEmpty() && !widget->objectName().startsWith(u's')) {
                QCOMPARE(sectionOf(widget), listed);
            }
            if (qobject_cast<QLabel*>(widget) != nullptr) {
                QVERIFY2(sectionOf(widget).isEmpty(), qPrintable(widget->objectName()));
            }
        }
    }
}

void SkinWindowsTest::dialogsBoxesAndMenusAreSkinned() {
    loadShine();

    SkinnedDialog message;
    recordNextDialog(message);
    // A plain message must take the FORM section, and each of its buttons BUTTON.
    ShowPlainMessage(u"Нет ссылки на драйвер !"_s);
    QCOMPARE(message.section, u"FORM"_s);
    QVERIFY(message.styled);
    QVERIFY(!message.buttonSections.isEmpty());
    for (const QString& section : message.buttonSections) QCOMPARE(section, u"BUTTON"_s);

    SkinnedDialog box;
    recordNextDialog(box);
    // A message box takes the DIALOG section instead. If it had no push buttons, the loop below
    // would check nothing.
    AppMessageBox(u"text"_s, u"ДРАЙВЕР НЕ НАЙДЕН !"_s, MB_OK);
    QCOMPARE(box.section, u"DIALOG"_s);
    QVERIFY(box.styled);
    for (const QString& section : box.buttonSections) QCOMPARE(section, u"BUTTON"_s);

    // The caller owns the menu from `createStandardContextMenu`, so the unique_ptr deletes it.
    const std::unique_ptr<QMenu> menu(Form1->Edit1->createStandardContextMenu());
    menu->popup(Form1->Edit1->mapToGlobal(QPoint(4, 4)));
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    QCOMPARE(sectionOf(menu.get()), u"MAINMENU"_s);
    QVERIFY(styledBySkin(menu.get()));
    menu->close();
}

void SkinWindowsTest::labelsFollowTheSkinAndKeepTheirLookWithout_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("label");
    // True for labels that must start black on an opaque background before the skin comes.
    QTest::addColumn<bool>("opaqueWhenPlain");
    QTest::newRow("Form1 Label1, the maker's address") << "Form1"
                                                       << "Label1" << true;
    for (const char* name : {"sLabel1", "sLabel2", "sLabel4"}) {
        QTest::newRow(qPrintable(u"Form1 "_s + QString::fromUtf8(name)))
            << "Form1" << QString::fromUtf8(name) << false;
    }
    QTest::newRow("Form2 Label1") << "Form2"
                                  << "Label1" << true;
    QTest::newRow("Form3 Label2") << "Form3"
                                  << "Label2" << true;
    QTest::newRow("Form4 Label1") << "Form4"
                                  << "Label1" << true;
    QTest::newRow("Form4 sLabel1") << "Form4"
                                   << "sLabel1" << false;
    QTest::newRow("Form4 sLabel2") << "Form4"
                                   << "sLabel2" << false;
    QTest::newRow("Form5 Label1") << "Form5"
                                  << "Label1" << true;
    QTest::newRow("Form5 sLabel4") << "Form5"
                                   << "sLabel4" << false;
}

void SkinWindowsTest::labelsFollowTheSkinAndKeepTheirLookWithout() {
    QFETCH(QString, window);
    QFETCH(QString, label);
    QFETCH(bool, opaqueWhenPlain);
    // The declared palette is read without a skin, so it can be compared once the skin has been
    // switched off again.
    showAll();
    auto* control = windowNamed(window)->findChild<QLabel*>(label);
    QVERIFY2(control != nullptr, qPrintable(label));
    const QColor declaredText = control->palette().color(QPalette::WindowText);
    const QColor declaredBack = control->palette().color(QPalette::Window);
    if (opaqueWhenPlain) {
        QCOMPARE(declaredText, QColor(Qt::black));
        QVERIFY(control->autoFillBackground());
        QCOMPARE(declaredBack.alpha(), 255);
    }

    loadShine();
    // With the skin loaded, the text takes the skin's colour and the background becomes fully
    // transparent (alpha 0).
    QCOMPARE(control->palette().color(QPalette::WindowText), kSkinText);
    QCOMPARE(control->palette().color(QPalette::Window).alpha(), 0);
    // Where the label draws no text, what lies behind it shows through.
    const QRect corner(control->mapTo(control->window(), QPoint(0, control->height() - 1)),
                       QSize(1, 1));
    const QColor drawn = control->window()->grab(corner).toImage().pixelColor(0, 0);
    control->hide();
    const QColor behind = control->window()->grab(corner).toImage().pixelColor(0, 0);
    control->show();
    QCOMPARE(drawn, behind);

    // Switching the skin off must bring back both declared colours exactly.
    Form1->sSkinManager1->setActive(false);
    QCOMPARE(control->palette().color(QPalette::WindowText), declaredText);
    QCOMPARE(control->palette().color(QPalette::Window), declaredBack);
}

void SkinWindowsTest::logoAndIconAreTheProgramsOwn() {
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // The icon offers seven sizes, and the application icon is the same one.
    QCOMPARE(Form1->windowIcon().availableSizes().size(), 7);
    QCOMPARE(QApplication::windowIcon().availableSizes(), Form1->windowIcon().availableSizes());
    QLabel* logo = Form1->Image1;
    QCOMPARE(logo->geometry(), QRect(664, 64, 209, 89));
    QVERIFY(!logo->pixmap().isNull());
    QCOMPARE(logo->pixmap().size(), QSize(209, 89));
    QVERIFY(!logo->hasScaledContents());
    const QImage plain = logo->grab().toImage();

    loadShine();
    QCOMPARE(sectionOf(logo), QString());
    QCOMPARE(logo->geometry(), QRect(664, 64, 209, 89));
    // The skin gives the logo no section and changes neither its place nor a single pixel of it.
    QCOMPARE(logo->grab().toImage(), plain);
}

void SkinWindowsTest::declaredTextColoursStayLegible_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QColor>("text");
    // Each row names a control on Form1 and the text colour it declares.
    QTest::newRow("КАЧАТЬ БЫСТРО keeps its lime text") << "Button9" << QColor(0, 255, 0);
    QTest::newRow("the messages line keeps the link colour")
        << "sEdit1" << QColor::fromString(u"#0066cc");
}

void SkinWindowsTest::declaredTextColoursStayLegible() {
    QFETCH(QString, control);
    QFETCH(QColor, text);
    auto* widget = Form1->findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    loadShine();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));

    // Push buttons draw text in ButtonText, and the other controls in Text.
    const QPalette::ColorRole role =
        qobject_cast<QPushButton*>(widget) != nullptr ? QPalette::ButtonText : QPalette::Text;
    QCOMPARE(widget->palette().color(role), text);
    // The background at a few places without text, away from the border.
    const QImage image = widget->grab().toImage();
    // Points 4 pixels in from the left, at the top, the middle and 5 from the bottom, to stay
    // clear of the border and the text. Each must give a contrast of at least 4.5 against the
    // declared text colour.
    for (const QPoint at :
         {QPoint(4, 4), QPoint(4, image.height() / 2), QPoint(4, image.height() - 5)}) {
        const QColor background = image.pixelColor(at);
        QVERIFY2(contrast(text, background) >= 4.5,
                 qPrintable(u"%1 on %2"_s.arg(text.name(), background.name())));
    }
}

// The skin names no fonts: controls keep the declared ones while it comes,
// is loaded again and goes.
void SkinWindowsTest::declaredFontsOutlastTheSkin() {
    // Edit1 is checked apart from the others, since it declares its own 14-point face.
    const QFont declared(u"MS Sans Serif"_s, 8);
    const QList<QWidget*> controls{Form1->Button7, Form1->sLabel4, Form1->sButton2};
    // A QVERIFY or QCOMPARE failing here leaves only the lambda; the failure is still recorded.
    const auto check = [&](const char* when) {
        for (QWidget* control : controls) {
            QVERIFY2(control->font().family() == declared.family() &&
                         control->font().pointSize() == declared.pointSize(),
                     qPrintable(control->objectName() + u' ' + QString::fromUtf8(when) + u' ' +
                                control->font().toString()));
        }
        QCOMPARE(Form1->Edit1->font().family(), u"Microsoft Sans Serif"_s);
        QCOMPARE(Form1->Edit1->font().pointSize(), 14);
    };
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // The same check runs with no skin, after loading, after loading again, and after the skin is
    // switched off.
    check("plain");
    loadShine();
    check("skinned");
    loadShine();
    check("loaded again");
    Form1->sSkinManager1->setActive(false);
    check("dropped");
    // Where the declared face is missing, one of the same widths stands in.
    if (QFontDatabase::families().contains(u"Liberation Sans"_s)) {
        QCOMPARE(QFontInfo(Form1->Button7->font()).family(), u"Liberation Sans"_s);
    }
}

QUARROW_TEST_MAIN(SkinWindowsTest)
#include "tst_skin_windows.moc"
