/*
 * Tests TsSkinManager and its helpers: which widget classes map to which skin section, where a
 * skin named Shine is looked for and which copy wins, and switching the skin off and on. It also
 * covers the skin shipped with the build, where pictures are kept, and how unreadable skins and
 * bad entries are handled. init gives each test a fresh temporary folder, set as the manager's
 * skin directory, and a new manager. cleanup destroys both and clears the application style sheet.
 * Almost every check reads qApp->styleSheet(), through ruleFor for a selector and sectionSkinned
 * for one section's attribute selector.
 */
#include "SkinFixtures.h"
#include "WindowTestSupport.h"
#include "skin/SkinDescription.h"
#include "skin/SkinFiles.h"
#include "skin/SkinManager.h"
#include "skin/ThirdParty.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeView>
#include <QtTest>

using namespace quarrow;
using namespace quarrow::test;
using namespace Qt::StringLiterals;

namespace {

// A file in the skin's folder or archive that only this copy has, so the
// test can tell which copy was loaded.
SkinFileList marked(const QString& colour) {
    // Adds FontColor with the given colour to the FORM group, so the colour found later in the
    // style sheet tells which copy was read.
    return ShineWithOptions(
        ShineOptionsWith(QStringLiteral("FORM"), QStringLiteral("FontColor=") + colour));
}

bool ruleFor(const QString& selector) {
    // Looks for the selector directly followed by " {", the form in which a rule starts in the
    // generated sheet.
    return qApp->styleSheet().contains(selector + QStringLiteral(" {"));
}

// The skin as the engine turns it into a style sheet for one section.
bool sectionSkinned(const QString& section) {
    return ruleFor(QStringLiteral("*[skinSection=\"%1\"]").arg(section));
}

// Has a meta-object of its own, so its class name is not QPushButton's and an exact-name lookup
// gives no section.
class PushButtonOfOurOwn : public QPushButton {
    Q_OBJECT
};

}  // namespace

class SkinEngineTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void thirdPartyMatchesExactClassesOnly_data();
    void thirdPartyMatchesExactClassesOnly();
    void lookupOrder_data();
    void lookupOrder();
    void currentFolderIsNeverSearched_data();
    void currentFolderIsNeverSearched();
    void switchingOffDropsTheSkinAndOnLoadsIt();
    void shippedSkinIsSoundPackedAndUnpacked_data();
    void shippedSkinIsSoundPackedAndUnpacked();
    void picturesAreKeptInMemory();
    void unreadableSkinThrowsAndKeepsThePlainLook_data();
    void unreadableSkinThrowsAndKeepsThePlainLook();
    void badEntryLeavesItsSectionPlain_data();
    void badEntryLeavesItsSectionPlain();

private:
    // Made afresh by init for every test and released by cleanup, the manager before its folder.
    std::unique_ptr<QTemporaryDir> program_;
    std::unique_ptr<TsSkinManager> manager_;
};

void SkinEngineTest::init() {
    program_ = std::make_unique<QTemporaryDir>();
    manager_ = std::make_unique<TsSkinManager>();
    // Each test writes its skin files into this folder, which the manager is told to search.
    manager_->setSkinDirectory(program_->path() + u'/');
}

void SkinEngineTest::cleanup() {
    manager_.reset();
    program_.reset();
    // The manager's result is set on the whole application, so it is cleared here; otherwise the
    // next test would start skinned.
    qApp->setStyleSheet(QString());
}

void SkinEngineTest::thirdPartyMatchesExactClassesOnly_data() {
    QTest::addColumn<QWidget*>("widget");
    QTest::addColumn<QString>("section");
    // Owned by the test object, so they outlive the rows that use them.
    QTest::newRow("push button") << static_cast<QWidget*>(new QPushButton) << "BUTTON";
    QTest::newRow("text box") << static_cast<QWidget*>(new QLineEdit) << "EDIT";
    QTest::newRow("check box") << static_cast<QWidget*>(new QCheckBox) << "CHECKBOX";
    QTest::newRow("group box") << static_cast<QWidget*>(new QGroupBox) << "GROUPBOX";
    QTest::newRow("radio button") << static_cast<QWidget*>(new QRadioButton) << "CHECKBOX";
    QTest::newRow("text edit") << static_cast<QWidget*>(new QTextEdit) << "EDIT";
    QTest::newRow("list view") << static_cast<QWidget*>(new QListView) << "EDIT";
    QTest::newRow("table view") << static_cast<QWidget*>(new QTableView) << "EDIT";
    QTest::newRow("tree view") << static_cast<QWidget*>(new QTreeView) << "EDIT";
    QTest::newRow("combo box") << static_cast<QWidget*>(new QComboBox) << "EDIT";
    // The derived button and the label both map to an empty section, because matching uses the
    // exact class name, not inheritance.
    QTest::newRow("derived button") << static_cast<QWidget*>(new PushButtonOfOurOwn) << "";
    QTest::newRow("label") << static_cast<QWidget*>(new QLabel) << "";
}

void SkinEngineTest::thirdPartyMatchesExactClassesOnly() {
    QFETCH(QWidget*, widget);
    QFETCH(QString, section);
    // Each row's widget is deleted through this pointer when the row ends.
    const std::unique_ptr<QWidget> owned(widget);
    QCOMPARE(ThirdPartySection(widget->metaObject()->className()), section);
    // The two database controls are matched by their namespaced class names, and this is checked
    // in every row.
    QCOMPARE(ThirdPartySection("quarrow::DBEdit"), QStringLiteral("EDIT"));
    QCOMPARE(ThirdPartySection("quarrow::DBGrid"), QStringLiteral("EDIT"));
}

void SkinEngineTest::lookupOrder_data() {
    QTest::addColumn<bool>("packed");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("used");
    QTest::newRow("packed file") << true << false << "#010203";
    QTest::newRow("skin folder") << false << true << "#040506";
    // When both copies exist the archive is used, so its colour #010203 is the expected one.
    QTest::newRow("both: the packed file wins") << true << true << "#010203";
    // An empty expected colour stands for nothing loaded: not loaded, not active, no style sheet,
    // and skinInfo gives N/A.
    QTest::newRow("neither") << false << false << "";
}

void SkinEngineTest::lookupOrder() {
    QFETCH(bool, packed);
    QFETCH(bool, folder);
    QFETCH(QString, used);
    if (packed)
        WriteSkinArchive(program_->filePath(QStringLiteral("Shine.asz")),
                         marked(QStringLiteral("#010203")));
    if (folder) WriteSkinFolder(program_->path(), marked(QStringLiteral("#040506")));

    manager_->setSkinName(QStringLiteral("Shine"));

    QCOMPARE(manager_->skinLoaded(), !used.isEmpty());
    QCOMPARE(manager_->active(), !used.isEmpty());
    QCOMPARE(qApp->styleSheet().isEmpty(), used.isEmpty());
    // Loading, whether it finds a skin or not, must not leave a modal dialog open.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    if (used.isEmpty()) {
        QCOMPARE(manager_->skinInfo(), QStringLiteral("N/A"));
        return;
    }
    QCOMPARE(manager_->skinInfo(), QStringLiteral("1.0"));
    const QColor colour = QColor::fromString(used);
    // The colour must appear with full alpha, so #010203 must be in the sheet as color: rgba(1, 2,
    // 3, 255).
    QVERIFY2(qApp->styleSheet().contains(QStringLiteral("color: rgba(%1, %2, %3, 255)")
                                             .arg(colour.red())
                                             .arg(colour.green())
                                             .arg(colour.blue())),
             qPrintable(qApp->styleSheet().left(400)));
}

void SkinEngineTest::currentFolderIsNeverSearched_data() {
    QTest::addColumn<QString>("skinDirectory");
    QTest::newRow("the program's folder has no skin") << "program";
    // On other systems this text is an ordinary relative folder name inside the current folder.
    QTest::newRow("the declared folder, relative here") << "c:\\Skins";
    QTest::newRow("an empty folder name") << "";
}

void SkinEngineTest::currentFolderIsNeverSearched() {
    QFETCH(QString, skinDirectory);
#if defined(Q_OS_WIN)
    if (skinDirectory.startsWith(u"c:")) {
        QSKIP("On Windows c:\\Skins names a folder of drive C:, not one in the current folder.");
    }
#endif
    // Shine is placed in the current folder both packed and unpacked, and also under the relative
    // c:\Skins there, yet none of these copies may be found.
    TemporaryCurrentFolder current;
    WriteSkinArchive(current.filePath(QStringLiteral("Shine.asz")), ShineFiles());
    WriteSkinFolder(current.path(), ShineFiles());
#if !defined(Q_OS_WIN)
    // Here "c:\\Skins" is a folder name like any other.
    WriteSkinArchive(current.filePath(QStringLiteral("c:\\Skins/Shine.asz")), ShineFiles());
#endif
    manager_->setSkinDirectory(skinDirectory == u"program" ? program_->path() : skinDirectory);

    manager_->setSkinName(QStringLiteral("Shine"));

    QVERIFY(!manager_->skinLoaded());
    QVERIFY(!manager_->active());
    QVERIFY(qApp->styleSheet().isEmpty());
}

void SkinEngineTest::switchingOffDropsTheSkinAndOnLoadsIt() {
    WriteSkinFolder(program_->path(), ShineFiles());
    manager_->setSkinName(QStringLiteral("Shine"));
    QVERIFY(manager_->skinLoaded());

    manager_->setActive(true);  // already on: nothing happens
    QVERIFY(manager_->skinLoaded());
    manager_->setActive(false);
    QVERIFY(!manager_->skinLoaded());
    QVERIFY(qApp->styleSheet().isEmpty());
    manager_->setSkinName(QStringLiteral("Shine"));  // while off: nothing is loaded
    QVERIFY(qApp->styleSheet().isEmpty());
    manager_->setActive(true);
    QVERIFY(manager_->skinLoaded());
    QVERIFY(!qApp->styleSheet().isEmpty());
}

void SkinEngineTest::shippedSkinIsSoundPackedAndUnpacked_data() {
    QTest::addColumn<QString>("copy");
    QTest::newRow("Shine.asz beside the program") << "Shine.asz";
    QTest::newRow("Shine/ beside the program") << "Shine";
}

// What the build puts beside the program: every section described, none
// left out, the pictures found.
void SkinEngineTest::shippedSkinIsSoundPackedAndUnpacked() {
    QFETCH(QString, copy);
    // The shipped copy comes from the build folder, and a missing copy fails the row at the exists
    // check.
    const QString built = QDir(BuildDir()).filePath(copy);
    QVERIFY2(QFileInfo::exists(built), qPrintable(built));
    if (copy == u"Shine.asz") {
        QVERIFY(QFile::copy(built, program_->filePath(copy)));
    } else {
        for (const QString& name : QDir(built).entryList(QDir::Files)) {
            QDir().mkpath(program_->filePath(copy));
            QVERIFY(QFile::copy(built + u'/' + name, program_->filePath(copy + u'/' + name)));
        }
    }

    // An Exception thrown while loading becomes a test failure carrying its message instead of
    // escaping the test.
    try {
        manager_->setSkinName(QStringLiteral("Shine"));
    } catch (const Exception& error) {
        QFAIL(qPrintable(error.message()));
    }

    QVERIFY(manager_->skinLoaded());
    // No section may be rejected, and each name from SkinSectionNames must have its rule.
    QCOMPARE(manager_->rejectedSections(), QStringList());
    for (const QString& section : SkinSectionNames()) {
        QVERIFY2(sectionSkinned(section), qPrintable(section));
    }
    // Rules for the named controls Button9 and sEdit1 must be present alongside the section rules.
    QVERIFY(ruleFor(QStringLiteral("#Button9[skinSection=\"BUTTON\"]")));
    QVERIFY(ruleFor(QStringLiteral("#sEdit1[skinSection=\"EDIT\"]")));
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("image: url(")));
}

// The style sheet points at the skin's pictures in memory, pixel for pixel
// the skin's own; nothing goes to the temporary folder, so nothing can be left
// there, and the pictures go when the manager does.
void SkinEngineTest::picturesAreKeptInMemory() {
    QTemporaryDir temporary;
    // TMPDIR points at an empty folder only during the load, so any file the load created there
    // would show up in the listing below.
    const QByteArray previousTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    WriteSkinArchive(program_->filePath(u"Shine.asz"_s), ShineFiles());
    manager_->setSkinName(u"Shine"_s);
    qputenv("TMPDIR", previousTemporary);
    QVERIFY(manager_->skinLoaded());

    // Captures the path inside the first image: url("...") in the sheet.
    static const QRegularExpression tick(u"image: url\\(\"([^\"]*)\"\\)"_s);
    const QRegularExpressionMatch found = tick.match(qApp->styleSheet());
    QVERIFY2(found.hasMatch(), qPrintable(qApp->styleSheet()));
    const QString path = found.captured(1);
    // The path must be a Qt resource path starting with :/, not a file on disk.
    QVERIFY2(path.startsWith(u":/"), qPrintable(path));
    QImage shown(path);
    QVERIFY2(!shown.isNull(), qPrintable(path));
    const QImage own = QImage::fromData(ShineFile(u"check.png"_s));
    // Both images are converted to one pixel format, so only the pixels decide the comparison.
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32),
             own.convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(QDir(temporary.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());

    manager_.reset();
    // Once the manager is destroyed, the resource path no longer resolves.
    QVERIFY(!QFile::exists(path));
}

void SkinEngineTest::unreadableSkinThrowsAndKeepsThePlainLook_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    QTemporaryDir scratch;
    WriteSkinArchive(scratch.filePath(QStringLiteral("good.asz")), ShineFiles());
    QFile good(scratch.filePath(QStringLiteral("good.asz")));
    QVERIFY(good.open(QIODevice::ReadOnly));
    const QByteArray packed = good.readAll();

    QByteArray corrupted = packed;
    // The first entry's data starts after its 30-byte local header and name.
    for (int i = 60; i < 90; ++i) corrupted[i] = char(corrupted[i] ^ 0x5a);

    // A valid header followed by 17 MiB of ';' goes past the 16 MiB limit; it is used both packed
    // and as a plain Options.dat.
    const QByteArray huge = QByteArray("[SKIN]\nVersion=1.0\n") + QByteArray(17 * 1024 * 1024, ';');
    WriteSkinArchive(scratch.filePath(QStringLiteral("huge.asz")), ShineWithOptions(huge));
    QFile bomb(scratch.filePath(QStringLiteral("huge.asz")));
    QVERIFY(bomb.open(QIODevice::ReadOnly));
    // This archive holds only a one-byte check.png and therefore has no Options.dat.
    WriteSkinArchive(scratch.filePath(QStringLiteral("bare.asz")),
                     {{QStringLiteral("check.png"), QByteArray("x")}});
    QFile bare(scratch.filePath(QStringLiteral("bare.asz")));
    QVERIFY(bare.open(QIODevice::ReadOnly));

    QTest::newRow("packed file that is not a zip")
        << "Shine.asz" << QByteArray("This is not a zip archive.\n") << "Not a zip archive";
    // Rows whose expected message is only the file name need the error to mention Shine.asz.
    QTest::newRow("empty packed file") << "Shine.asz" << QByteArray() << "Shine.asz";
    // Keeps three fifths of the good archive, for example 600 of 1000 bytes, which cuts off the
    // end of the file.
    QTest::newRow("truncated packed file")
        << "Shine.asz" << packed.left(packed.size() * 3 / 5) << "Shine.asz";
    QTest::newRow("damaged packed data") << "Shine.asz" << corrupted << "Shine.asz";
    // The archive is small on disk, so this error has to come from the size of the inflated data.
    QTest::newRow("packed file inflating past 16 MiB") << "Shine.asz" << bomb.readAll() << "16 MiB";
    QTest::newRow("packed file without Options.dat")
        << "Shine.asz" << bare.readAll() << "has no Options.dat";
    QTest::newRow("Options.dat past 16 MiB") << "Shine/Options.dat" << huge << "16 MiB";
    QTest::newRow("Options.dat of binary junk")
        << "Shine/Options.dat" << QByteArray("\x00\x01\x02\xff\xfe[\x00]\x7f", 10) << "not valid";
    QTest::newRow("Options.dat with a broken group header")
        << "Shine/Options.dat" << QByteArray("[SKIN\nVersion=1.0\n") << "not valid";
    QTest::newRow("Options.dat without [SKIN]")
        << "Shine/Options.dat" << QByteArray("[FORM]\nFontColor=#000000\n") << "no [SKIN] group";
}

void SkinEngineTest::unreadableSkinThrowsAndKeepsThePlainLook() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    // Only this one bad file is written; loading must throw ESkinError and leave everything as if
    // no skin existed.
    WriteFile(program_->filePath(file), content);

    QString error;
    try {
        manager_->setSkinName(QStringLiteral("Shine"));
    } catch (const ESkinError& e) {
        error = e.message();
    }

    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(!manager_->skinLoaded());
    QVERIFY(qApp->styleSheet().isEmpty());
    QCOMPARE(manager_->skinInfo(), QStringLiteral("N/A"));
}

void SkinEngineTest::badEntryLeavesItsSectionPlain_data() {
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QByteArray>("checkImage");
    QTest::addColumn<QString>("section");

    const QByteArray tick = ShineFile(u"check.png"_s);
    const auto with = [](const char* group, const char* line) {
        return ShineOptionsWith(QString::fromUtf8(group), QString::fromUtf8(line));
    };
    // Each row spoils one entry in one section; only that section may drop out, while the skin as
    // a whole and every other section still load.
    QTest::newRow("malformed colour") << with("BUTTON", "FontColor=#12345g") << tick << "BUTTON";
    QTest::newRow("colour list for one colour")
        << with("EDIT", "FontColor=#000000, #ffffff") << tick << "EDIT";
    QTest::newRow("gradient of five colours")
        << with("PANEL", "Background=#000,#111,#222,#333,#444") << tick << "PANEL";
    QTest::newRow("radius out of range")
        << with("GROUPBOX", "BorderRadius=999") << tick << "GROUPBOX";
    QTest::newRow("width that is no number") << with("FORM", "BorderWidth=wide") << tick << "FORM";
    // A value that would close the rule and open another must make its section rejected instead of
    // reaching the sheet.
    QTest::newRow("font name that would break the rules")
        << with("MAINMENU", "FontName=Arial } QWidget { background: red") << tick << "MAINMENU";
    QTest::newRow("value Qt would decode into a rectangle")
        << with("DIALOG", "FontColor=@Rect(1 2 3 4)") << tick << "DIALOG";
    QTest::newRow("font size without a font")
        << with("MAINMENU", "FontSize=12") << tick << "MAINMENU";
    QTest::newRow("flag that is neither")
        << with("SPEEDBUTTON", "FontBold=maybe") << tick << "SPEEDBUTTON";
    QTest::newRow("picture outside the skin")
        << with("CHECKBOX", "CheckImage=../check.png") << tick << "CHECKBOX";
    QTest::newRow("missing picture")
        << with("CHECKBOX", "CheckImage=none.png") << tick << "CHECKBOX";
    // This row keeps the unchanged options and instead replaces check.png with bytes that do not
    // decode, so CHECKBOX, whose rows name that picture, is the section left out.
    QTest::newRow("picture that is no picture")
        << ShineFile(u"Options.dat"_s) << QByteArray("GIF89a?") << "CHECKBOX";
    QTest::newRow("missing section") << with("EDIT", "") << tick << "EDIT";
}

void SkinEngineTest::badEntryLeavesItsSectionPlain() {
    QFETCH(QByteArray, options);
    QFETCH(QByteArray, checkImage);
    QFETCH(QString, section);
    SkinFileList files = ShineWithOptions(options);
    // Only check.png is replaced; rows that keep the usual picture pass the same bytes back, so
    // the archive is otherwise the plain Shine set.
    for (auto& file : files) {
        if (file.first == u"check.png") file.second = checkImage;
    }
    WriteSkinArchive(program_->filePath(u"Shine.asz"_s), files);

    manager_->setSkinName(u"Shine"_s);

    QVERIFY(manager_->skinLoaded());
    QVERIFY2(!sectionSkinned(section), qPrintable(qApp->styleSheet()));
    for (const QString& other : SkinSectionNames()) {
        if (other != section) QVERIFY2(sectionSkinned(other), qPrintable(other));
    }
    // A named control of a section left out keeps the plain look with it.
    if (section == u"BUTTON") QVERIFY(!ruleFor(u"#Button9[skinSection=\"BUTTON\"]"_s));
}

QUARROW_TEST_MAIN(SkinEngineTest)
#include "tst_skin_engine.moc"
