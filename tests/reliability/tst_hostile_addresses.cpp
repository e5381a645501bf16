#include "CatalogueWriter.h"
#include "StandInOpener.h"
#include "WindowTestSupport.h"
#include "devices/TForm4.h"
#include "mainwindow/TForm1.h"
#include "shell/OpenInShell.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// The sites that take typed text, spelled out here so that a wrong endpoint
// shows up as a wrong address.
const QString kCatalogueSearch = QStringLiteral("http://") +
                                 QStringLiteral(QUARROW_CATALOGUE_HOST) +
                                 QStringLiteral("/search/?q=");
// The device and vendor lookups differ only in their parameter name, and the tests append the
// encoded query right after the trailing "=", so an address built on the wrong parameter fails the
// comparison.
const QString kDeviceLookup =
    QStringLiteral("http://www.pcidatabase.com/search.php?device_search_str=");
const QString kVendorLookup =
    QStringLiteral("http://www.pcidatabase.com/search.php?vendor_search_str=");

// Sorted, as on Windows every hand-over starts the opener as a process of
// its own, and they record what they got in whatever order they run.
QList<QStringList> sorted(QList<QStringList> calls) {
    // Orders the argument lists lexicographically, so two runs that record the same calls in
    // different orders compare equal.
    std::sort(calls.begin(), calls.end());
    return calls;
}

// Keeps only each recorded call's argument list and sorts the lists, so a test compares what the
// opener received and not the order it arrived in.
QList<QStringList> argumentsOf(const QList<StandInOpener::Call>& calls) {
    QList<QStringList> all;
    for (const StandInOpener::Call& call : calls) all.append(call.arguments);
    return sorted(all);
}

}  // namespace

// Both tests are data-driven: each _data slot adds rows, and the matching slot runs once per row,
// reading that row's values through QFETCH.
class HostileAddressTest : public QObject {
    Q_OBJECT

private slots:
    void onlyWebAddressesReachTheOpener_data();
    void onlyWebAddressesReachTheOpener();
    void typedTextReachesTheSitesAsTyped_data();
    void typedTextReachesTheSitesAsTyped();
};

void HostileAddressTest::onlyWebAddressesReachTheOpener_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("direct");
    QTest::addColumn<QString>("slowTarget");  // empty: refused
    QTest::addColumn<QString>("fastTarget");  // empty: refused
    QTest::newRow("local program") << "/usr/bin/xterm"
                                   << "/usr/bin/xterm"
                                   << "http:///usr/bin/xterm"
                                   << "";
    QTest::newRow("windows program") << "C:\\Windows\\calc.exe"
                                     << "C:\\Windows\\calc.exe"
                                     << "http://C:\\Windows\\calc.exe"
                                     << "";
    QTest::newRow("file scheme") << "file:///etc/passwd"
                                 << "file:///etc/passwd"
                                 << "http://file:///etc/passwd"
                                 << "";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "javascript:alert(1)"
                                << "http://javascript:alert(1)"
                                << "";
    QTest::newRow("option-like") << "-x"
                                 << "--help"
                                 << "http://-x"
                                 << "";
    QTest::newRow("embedded line break") << "example.com/a\n--b"
                                         << "http://example.com/a\n--b"
                                         << ""
                                         << "";
    // The NUL is added as a QChar, with one more character after it, so the text goes on past the
    // NUL; like the line break, it makes both buttons refuse.
    const QString nul(QChar(0));
    QTest::newRow("embedded NUL") << QStringLiteral("example.com/a") + nul + u'b'
                                  << QStringLiteral("http://example.com/a") + nul + u'b' << ""
                                  << "";
    QTest::newRow("leading blank") << " example.com"
                                   << " http://example.com"
                                   << "http:// example.com"
                                   << "";
    // Blanks, "&" and "#" are not encoded on either path, and the fast path keeps the upper-case
    // scheme and host exactly as stored.
    QTest::newRow("web addresses") << "example.com/d 1&x#y.zip"
                                   << "HTTP://Example.com/d 1&x#y.zip"
                                   << "http://example.com/d 1&x#y.zip"
                                   << "HTTP://Example.com/d 1&x#y.zip";
    QTest::newRow("ftp and cyrillic") << "пример.рф/драйвер.zip"
                                      << "ftp://пример.рф/драйвер.zip"
                                      << "http://пример.рф/драйвер.zip"
                                      << "ftp://пример.рф/драйвер.zip";
}

void HostileAddressTest::onlyWebAddressesReachTheOpener() {
    QFETCH(QString, url);
    QFETCH(QString, direct);
    QFETCH(QString, slowTarget);
    QFETCH(QString, fastTarget);
    TemporaryCurrentFolder folder;
    // One row named "driver" whose url and URLdr cells take this row's url and direct values; the
    // other cells are fixed filler.
    WriteDriverCatalogue(
        folder.filePath(QStringLiteral("vek.mdb")), QStringLiteral("kavrel"),
        {{QStringLiteral("Наименование"), QStringLiteral("Устройство"), QStringLiteral("os"),
          QStringLiteral("Размер"), QStringLiteral("Версия"), QStringLiteral("url"),
          QStringLiteral("URLdr"), QStringLiteral("ver")},
         {{QStringLiteral("driver"), QStringLiteral("kind"), QStringLiteral("XP"),
           QStringLiteral("1"), QStringLiteral("1"), url, direct, QStringLiteral("1")}}});
    StandInOpener opener;
    if (!opener.unavailable().isEmpty()) QSKIP(qPrintable(opener.unavailable()));
    SetShellLauncher({});  // the real launcher
    Form1 = new TForm1;
    Form1->show();
    Form1->Edit1->setText(QStringLiteral("driver"));
    // Searching for "driver" finds the catalogue's one row, which is the row the two buttons below
    // act on.
    Form1->Button2->click();

    QStringList expected;
    // Button1 is checked against slowTarget, then Button9 against fastTarget. For a refused target
    // the OK answer is set up before the click, because the refusal box is expected during it.
    // Accepted targets are only collected here and are checked together after the loop.
    for (const auto& [button, target] :
         {std::pair{Form1->Button1, slowTarget}, std::pair{Form1->Button9, fastTarget}}) {
        std::shared_ptr<SeenDialog> refusal;
        if (target.isEmpty()) {
            refusal = AnswerNextDialog(QStringLiteral("OK"));
        } else {
            expected.append(target);
        }
        button->click();
        if (refusal) {
            QTRY_VERIFY(refusal->seen);
            QCOMPARE(refusal->title, QStringLiteral("Quarrow"));
            QVERIFY(refusal->text.contains(QStringLiteral("не является веб-адресом")));
        }
    }
    // Waits until as many calls have arrived as there are accepted targets. When both buttons
    // refuse this is zero, so the wait returns at once and the pause below does the checking.
    QTRY_COMPARE(opener.calls().size(), expected.size());
    QTest::qWait(200);  // a refused address must not arrive late either
    QList<QStringList> expectedCalls;
    for (const QString& target : expected) expectedCalls.append({target});
    // Each hand-over is expected as one argument, the address alone, with nothing added before or
    // after it.
    QCOMPARE(argumentsOf(opener.calls()), sorted(expectedCalls));
    for (const StandInOpener::Call& call : opener.calls()) {
        // No argument may begin with "-", so the opener cannot read it as an option.
        QVERIFY(!call.arguments.front().startsWith(u'-'));
    }
    // Form1 is global, so deleting it and clearing the pointer keeps the next row from meeting
    // this row's window.
    delete Form1;
    Form1 = nullptr;
}

// Each query is the typed text in UTF-8, with every byte outside A–Z, a–z, 0–9 and "-._~" written
// as "%" and two upper-case hex digits. For example, "VEN_10DE&DEV_0393" keeps its letters, digits
// and "_" and turns "&" into %26.
void HostileAddressTest::typedTextReachesTheSitesAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("query");  // what follows the endpoint's "="
    QTest::newRow("& and # would cut the query") << "GeForce 7300 GT & #1"
                                                 << "GeForce%207300%20GT%20%26%20%231";
    QTest::newRow("device code with &") << "VEN_10DE&DEV_0393"
                                        << "VEN_10DE%26DEV_0393";
    QTest::newRow("% and + would change it") << "100% + 50%"
                                             << "100%25%20%2B%2050%25";
    // A "%" that is already in the text is encoded as well, so "%20" arrives as "%2520" and the
    // site sees the three characters that were typed, not a blank.
    QTest::newRow("already encoded-looking") << "%20%26"
                                             << "%2520%2526";
    // Blanks are neither trimmed nor turned into "+"; each one becomes %20.
    QTest::newRow("blanks at the ends stay") << "  7300 GT  "
                                             << "%20%207300%20GT%20%20";
    QTest::newRow("blanks only") << "   "
                                 << "%20%20%20";
    QTest::newRow("Cyrillic as UTF-8")
        << "Звуковая карта"
        << "%D0%97%D0%B2%D1%83%D0%BA%D0%BE%D0%B2%D0%B0%D1%8F%20%D0%BA%D0%B0%D1%80%D1%82%D0%B0";
    QTest::newRow("beyond the basic plane") << "\U0001F600"
                                            << "%F0%9F%98%80";
    QTest::newRow("? = and / would start a new part") << "a?b=c/d;e:f@g"
                                                      << "a%3Fb%3Dc%2Fd%3Be%3Af%40g";
    QTest::newRow("other reserved and quotes")
        << "!*'()$,[]\"<>\\^`{|}"
        << "%21%2A%27%28%29%24%2C%5B%5D%22%3C%3E%5C%5E%60%7B%7C%7D";
    // Tab, line feed, carriage return and DEL are encoded like any other byte, not dropped.
    QTest::newRow("control characters") << "a\tb\nc\rd\x7f"
                                        << "a%09b%0Ac%0Dd%7F";
    QTest::newRow("unreserved stay as they are") << "AZaz09-._~"
                                                 << "AZaz09-._~";
}

// Every address built from typed text, through the windows that build it and
// the real launcher: the catalogue search of the main window's "VEK" and of
// its not-found question, and the unknown-device window's two lookups.
void HostileAddressTest::typedTextReachesTheSitesAsTyped() {
    QFETCH(QString, typed);
    QFETCH(QString, query);
    TemporaryCurrentFolder folder;
    WriteDriverCatalogue(folder.filePath(QStringLiteral("vek.mdb")), QStringLiteral("kavrel"),
                         {DriverCatalogueColumns(),
                          {{QStringLiteral("driver"), QStringLiteral("kind"), QStringLiteral("XP"),
                            QStringLiteral("1"), QStringLiteral("1"),
                            QStringLiteral("example.com/d.zip"), QString(), QStringLiteral("1")}}});
    WriteDeviceCatalogue(folder.filePath(QStringLiteral("dev.mdb")), QStringLiteral("kavrel"),
                         {{QStringLiteral("Код"), QStringLiteral("device")},
                          {{QStringLiteral("1"), QStringLiteral("PCI\\VEN_10DE&DEV_0393")}}});
    StandInOpener opener;
    if (!opener.unavailable().isEmpty()) QSKIP(qPrintable(opener.unavailable()));
    SetShellLauncher({});  // the real launcher
    Form1 = new TForm1;
    Form1->show();
    Form1->Edit1->setText(QStringLiteral("driver"));
    Form1->Button2->click();

    // The user types after the search; both hand-overs take the box's text.
    Form1->Edit1->setText(typed);
    // Confirms that the box holds the text unaltered, so the expected query really is the encoding
    // of what the windows read.
    QCOMPARE(Form1->Edit1->text(), typed);
    // Button5 hands over one catalogue search, and answering Button9's question with OK hands over
    // the second one. That is why the expected list holds the catalogue search twice.
    Form1->Button5->click();
    const auto question = AnswerNextDialog(QStringLiteral("OK"));
    Form1->Button9->click();  // the row has no direct link
    QTRY_VERIFY(question->seen);

    Form4 = new TForm4;
    Form4->show();
    Form4->Edit1->setText(typed);
    QCOMPARE(Form4->Edit1->text(), typed);
    // With both boxes ticked, one click on Button2 is expected to hand over the device lookup and
    // the vendor lookup, and no dialog may appear.
    Form4->CheckBox1->setChecked(true);
    Form4->CheckBox2->setChecked(true);
    const ShownDialogs shown(true);
    Form4->Button2->click();
    QVERIFY(shown.dialogs.isEmpty());

    // Four single-argument calls. The sorting in argumentsOf lets the two identical catalogue
    // searches and the two lookups compare equal whatever order they arrived in.
    const QList<QStringList> expected{{kCatalogueSearch + query},
                                      {kCatalogueSearch + query},
                                      {kDeviceLookup + query},
                                      {kVendorLookup + query}};
    QTRY_COMPARE(opener.calls().size(), expected.size());
    QCOMPARE(argumentsOf(opener.calls()), sorted(expected));
    // Both windows are global; they are deleted and their pointers cleared so the next row starts
    // without them.
    delete Form4;
    Form4 = nullptr;
    delete Form1;
    Form1 = nullptr;
}

QUARROW_TEST_MAIN(HostileAddressTest)
#include "tst_hostile_addresses.moc"
