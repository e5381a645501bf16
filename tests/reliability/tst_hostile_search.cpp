/*
 * Writes a driver catalogue and a device catalogue whose rows carry every HostileNames() entry,
 * then pastes many generated hostile texts, plus three megabyte-long repetitions, into the search
 * box of the main window and of the device window. Each search must show exactly the names a
 * reference LIKE over '%text%' predicts, in the same order, with a count label that agrees and no
 * dialog. initTestCase builds the files and both windows, the single test slot runs every search,
 * and cleanupTestCase deletes whatever windows remain. The test deletes the windows itself before
 * its last checks, which require both files unchanged byte for byte and no journal beside either.
 */
#include "CatalogueWriter.h"
#include "HostileText.h"
#include "ReferenceLike.h"
#include "WindowTestSupport.h"
#include "db/Query.h"
#include "devices/TForm4.h"
#include "mainwindow/TForm1.h"
#include "stores/DriverCatalogue.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Reads the text count from QUARROW_HOSTILE_TEXTS; an unset, non-numeric, zero or negative value
// gives 100000, so '0' means the default and '500' means 500.
int textCount() {
    bool ok = false;
    const int configured = qEnvironmentVariableIntValue("QUARROW_HOSTILE_TEXTS", &ok);
    return ok && configured > 0 ? configured : 100000;
}

// Predicts a search's rows by matching '%text%' with ReferenceLike against every non-null hostile
// name. The result keeps HostileNames() order, which is also the order the rows were written in,
// and the later comparison with the shown rows is order-sensitive.
QStringList expectedNames(const QString& text) {
    QStringList names;
    const QString pattern = u'%' + text + u'%';
    for (const QString& name : HostileNames()) {
        if (!name.isNull() && ReferenceLike(pattern, name)) names.append(name);
    }
    return names;
}

// Reads the named column of every row the query currently holds, in the query's row order, looking
// the column index up once.
QStringList shownNames(const Query* query, const QString& field) {
    QStringList names;
    const int column = query->fieldIndex(field);
    for (int r = 0; r < query->rowCount(); ++r) names.append(query->value(r, column));
    return names;
}

}  // namespace

class HostileSearchTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void hostileTextsSearchLiterallyInBothWindows();

private:
    // Holds both catalogue files; it is reset only after the windows are deleted.
    std::unique_ptr<TemporaryCurrentFolder> folder_;
};

void HostileSearchTest::initTestCase() {
    folder_ = std::make_unique<TemporaryCurrentFolder>();
    const QStringList columns{QStringLiteral("Наименование"), QStringLiteral("Устройство"),
                              QStringLiteral("os"),           QStringLiteral("Размер"),
                              QStringLiteral("Версия"),       QStringLiteral("url"),
                              QStringLiteral("URLdr"),        QStringLiteral("ver")};
    // Only the name column varies between driver rows; the other seven columns are fixed filler,
    // so a search can only match through the name.
    CatalogueTable drivers{columns, {}};
    CatalogueTable devices{{QStringLiteral("Код"), QStringLiteral("device")}, {}};
    const QStringList& names = HostileNames();
    for (int k = 0; k < names.size(); ++k) {
        drivers.rows.append({names[k], QStringLiteral("Видеокарта"), QStringLiteral("XP"),
                             QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("a"),
                             QStringLiteral("http://a"), QStringLiteral("1")});
        // Device codes count from 1, one row per hostile name, in the same order as the driver
        // rows.
        devices.rows.append({QString::number(k + 1), names[k]});
    }
    // Both files get the same password and an extra table from AddForeignTable before any window
    // opens them.
    WriteDriverCatalogue(folder_->filePath(QStringLiteral("vek.mdb")), QStringLiteral("kavrel"),
                         drivers);
    WriteDeviceCatalogue(folder_->filePath(QStringLiteral("dev.mdb")), QStringLiteral("kavrel"),
                         devices);
    AddForeignTable(folder_->filePath(QStringLiteral("vek.mdb")));
    AddForeignTable(folder_->filePath(QStringLiteral("dev.mdb")));
    Form1 = new TForm1;
    Form4 = new TForm4;
    Form4->makeContents();  // searched without being shown
    Form1->show();
}

void HostileSearchTest::cleanupTestCase() {
    // Form4 is deleted before Form1, as in the test itself; both pointers are normally null here
    // already because the test deletes the windows, and deleting null does nothing.
    delete Form4;
    Form4 = nullptr;
    delete Form1;
    Form1 = nullptr;
    folder_.reset();
}

void HostileSearchTest::hostileTextsSearchLiterallyInBothWindows() {
    const QString vek = folder_->filePath(QStringLiteral("vek.mdb"));
    const QString dev = folder_->filePath(QStringLiteral("dev.mdb"));
    // Checksums are taken before the first search, so the end of the test can show that none of
    // the searches wrote to either file.
    const QByteArray vekBefore = FileChecksum(vek);
    const QByteArray devBefore = FileChecksum(dev);
    // Records each dialog and closes it at once, so a stray message box cannot block the loop; any
    // recorded dialog fails the test after that text's searches.
    ShownDialogs dialogs(/*closeEach=*/true);

    // Fixed seed 7, so every run draws the same texts and a failing text can be reproduced.
    QRandomGenerator random(7);
    QStringList texts;
    const int count = textCount();
    // Loops until count non-empty texts are kept, so empty draws never lower the number searched.
    while (texts.size() < count) {
        const QString text = HostileText(random);
        // An empty box is the search's own warning path, tested elsewhere.
        if (!text.isEmpty()) texts.append(text);
    }
    // Pasted pages of text, a megabyte each.
    for (const QString& seed :
         {QStringLiteral("'\"; --%_"), QStringLiteral("ж\u200f'"), QStringLiteral("7300 GT")}) {
        // Each seed is repeated until the text holds at least 1 << 20 = 1048576 UTF-16 units: the
        // eight-unit first seed needs exactly 131072 copies, and the seven-unit third one needs
        // 149797 copies, ending at 1048579.
        QString huge;
        while (huge.size() < (1 << 20)) huge += seed;
        texts.append(huge);
    }

    int searched = 0;
    int withMatches = 0;
    for (const QString& text : texts) {
        Form1->Edit1->setText(text);
        Form1->Button2->click();
        // The box is read back because the main window may alter what was typed; it must hold the
        // text with its control characters trimmed, and the prediction uses what was really
        // searched.
        const QString searchedText = Form1->Edit1->text();
        QCOMPARE(searchedText, TrimControlCharacters(text));
        const QStringList expected = expectedNames(searchedText);
        const QStringList shown = shownNames(Form1->ADOQuery1, QStringLiteral("Наименование"));
        // The label sLabel3 must show the predicted row count as a plain number.
        if (shown != expected || Form1->sLabel3->text() != QString::number(expected.size())) {
            // The failure message percent-encodes the first 200 characters as UTF-8, so quotes and
            // control or invisible characters stay readable in the log.
            QFAIL(qPrintable(
                QStringLiteral("main window, text %1: shown %2, expected %3")
                    .arg(QString::fromLatin1(text.left(200).toUtf8().toPercentEncoding()))
                    .arg(shown.size())
                    .arg(expected.size())));
        }

        Form4->Edit1->setText(text);
        Form4->Button2->click();
        // Unlike the main window, the device window's rows are predicted from the text as typed,
        // untrimmed.
        const QStringList deviceExpected = expectedNames(text);
        const QStringList deviceShown = shownNames(Form4->ADOQuery1, QStringLiteral("device"));
        if (deviceShown != deviceExpected ||
            Form4->sLabel3->text() != QString::number(deviceExpected.size())) {
            QFAIL(qPrintable(
                QStringLiteral("device window, text %1: shown %2, expected %3")
                    .arg(QString::fromLatin1(text.left(200).toUtf8().toPercentEncoding()))
                    .arg(deviceShown.size())
                    .arg(deviceExpected.size())));
        }
        // Counts only the texts that matched in the main window.
        if (!expected.isEmpty()) ++withMatches;
        ++searched;
        if (!dialogs.dialogs.isEmpty()) {
            QFAIL(qPrintable(
                QStringLiteral("a dialog came up: %1").arg(dialogs.dialogs.first().text)));
        }
    }
    qInfo("hostile texts searched in both windows: %d (%d with matches)", searched, withMatches);
    // Guards against a generator that rarely matches: more than a tenth of the texts must match,
    // e.g. 100003 texts need at least 10001 matches, since 100003 / 10 is 10000 in integer
    // division.
    QVERIFY(withMatches > searched / 10);

    delete Form4;  // closes the device catalogue, so the files can be compared whole
    Form4 = nullptr;
    delete Form1;
    Form1 = nullptr;
    QCOMPARE(FileChecksum(vek), vekBefore);
    QCOMPARE(FileChecksum(dev), devBefore);
    // Neither window's searches may leave a rollback journal beside a catalogue.
    QVERIFY(!QFile::exists(vek + QStringLiteral("-journal")));
    QVERIFY(!QFile::exists(dev + QStringLiteral("-journal")));
}

QUARROW_TEST_MAIN(HostileSearchTest)
#include "tst_hostile_search.moc"
