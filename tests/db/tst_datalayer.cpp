/*
 * Tests the data layer that opens catalogue files through connection strings, matches typed text
 * with a LIKE matcher and edits rows of query results. Each test writes catalogue files with the
 * writer helpers into a temporary current folder, or uses TemporaryDriverCatalogue, which bundles
 * a connection with a results query and a counter query. The tests then drive Connection, Query
 * and RunDriverSearch and check rows, counts, SQL text, bound parameters, query plans, held bytes
 * or error messages. Several tests open the same file through a second raw SQLite handle to change
 * it behind the program's connection. The share-mode tests depend on the order of the open and
 * close calls between two Connection objects.
 */
#include "CatalogueWriter.h"
#include "SearchConnection.h"
#include "TestSupport.h"
#include "core/Exception.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/EngineLimits.h"
#include "db/IndexFolding.h"
#include "db/Like.h"
#include "db/Query.h"
#include "db/Sqlite.h"
#include "db/TrigramIndex.h"
#include "stores/DeviceCatalogue.h"
#include "stores/DriverCatalogue.h"

#include <sqlite3.h>
#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

using namespace quarrow;
using quarrow::test::TemporaryCurrentFolder;
using quarrow::test::TemporaryDriverCatalogue;

namespace {

// Column names of a driver catalogue. They are the header of files written directly, and the
// wide-table test pads them with extra columns.
const QStringList kDriverColumns = quarrow::test::DriverCatalogueColumns();

// Builds one driver row with the given name in column 0 and eight values in all. Tests read column
// 2 as "Windows XP" and column 6 as the URL, so changing these values breaks their expectations.
QStringList row(const QString& name) {
    return {name,
            QStringLiteral("Видеокарта"),
            QStringLiteral("Windows XP"),
            QStringLiteral("1 МБ"),
            QStringLiteral("1.0"),
            QStringLiteral("example.com/d.zip"),
            QStringLiteral("http://example.com/d.zip"),
            QStringLiteral("2026.12")};
}

// Hashes every byte of the file with SHA-256, so a change anywhere in the file shows as a
// different result.
QByteArray checksum(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Builds a connection string for vek.mdb in the current folder with the given password, for the
// table of opening cases.
QString withPassword(const QString& password) {
    return QStringLiteral(
               "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=vek.mdb;"
               "Jet OLEDB:Database Password=%1")
        .arg(password);
}

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table whose rows the
// slot of the same name reads with QFETCH, once per row.
class DataLayerTest : public QObject {
    Q_OBJECT

private slots:
    void likeMatchesLikeTheEngineWould_data();
    void likeMatchesLikeTheEngineWould();
    void onlyTheKelvinSignAndTheLongSFoldOntoAscii();
    void connectionStringsParseKeyByKey();
    void malformedConnectionStringsAreRefused_data();
    void malformedConnectionStringsAreRefused();
    void openingChecksProviderFileAndPassword_data();
    void openingChecksProviderFileAndPassword();
    void openingNeverModifiesTheFile();
    void searchFindsEveryLetterCase_data();
    void searchFindsEveryLetterCase();
    void typedTextNeverBecomesSql_data();
    void typedTextNeverBecomesSql();
    void fieldsByNameAndPosition();
    void deletionRemovesFromResultAndFile();
    void refusedDeletionKeepsTheRow();
    void rowsOfWideTablesAreDeletedAndChanged_data();
    void rowsOfWideTablesAreDeletedAndChanged();
    void denyWriteConnectionsExcludeEachOther();
    void readOnlyConnectionsReadBesideDenyWrite();
    void trigramIndexIsUsedAndFollowsEveryWrite();
    void shortTextsAreCountedFromTheNamesIndex();
    void largeResultsReadRowsBackById_data();
    void largeResultsReadRowsBackById();
    void longValuesAreKeptByTheirHeads_data();
    void longValuesAreKeptByTheirHeads();
    void likeReportsTheBytesItCompares_data();
    void likeReportsTheBytesItCompares();
    void longTypedTextIsFoundInLinearTime_data();
    void longTypedTextIsFoundInLinearTime();
    void scansSeeWhatAnotherConnectionWroteBetweenThem();
    void cataloguesInAFolderWithCyrillicAndBlanks();
};

// Each row pairs a LIKE pattern with a text and whether they match. The rows cover case folding in
// Latin, Cyrillic and Greek, "_" as one whole letter whatever its UTF-8 length, anchoring at
// either end, and the search for middle pieces.
void DataLayerTest::likeMatchesLikeTheEngineWould_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("containment") << "%7300 GT%"
                                 << "NVIDIA GeForce 7300 GT" << true;
    QTest::newRow("latin case") << "%7300 gt%"
                                << "NVIDIA GeForce 7300 GT" << true;
    QTest::newRow("cyrillic case") << "%ВИДЕО%"
                                   << "видеокарта" << true;
    QTest::newRow("cyrillic lower pattern") << "%видео%"
                                            << "ВИДЕОКАРТА" << true;
    // Folding maps only case, so Ё and Е stay different letters.
    QTest::newRow("yo stays apart from ye") << "%Ё%"
                                            << "Е" << false;
    QTest::newRow("yo folds with its own case") << "%ё%"
                                                << "ЁЛКА" << true;
    QTest::newRow("underscore one char") << "a_c"
                                         << "abc" << true;
    QTest::newRow("underscore not zero chars") << "a_c"
                                               << "ac" << false;
    QTest::newRow("underscore one cyrillic char") << "%а_в%"
                                                  << "абв" << true;
    QTest::newRow("percent inside") << "%Ge%GT%"
                                    << "GeForce 7300 GT" << true;
    QTest::newRow("order matters") << "%GT%Ge%"
                                   << "GeForce 7300 GT" << false;
    QTest::newRow("empty matches empty") << "%%"
                                         << "" << true;
    QTest::newRow("anchored start") << "Ge%"
                                    << "xGe" << false;
    QTest::newRow("anchored end") << "%GT"
                                  << "GTx" << false;
    QTest::newRow("exact") << "abc"
                           << "ABC" << true;
    QTest::newRow("apostrophe") << "%o'b%"
                                << "O'Brien" << true;
    // Capital sigma and final sigma fold together, so the lower-case form that ends a word is
    // found too.
    QTest::newRow("greek final sigma folds") << "%Σ%"
                                             << "ς" << true;
    // The ASCII space in the pattern must not match U+00A0, even though both read as blanks.
    QTest::newRow("no-break space is not a blank") << "% %" << QString(QChar(0xA0)) << false;
    // "aab" starts at offset 1 of "aaab", inside the first failed attempt at offset 0, so the
    // search must restart one byte on.
    QTest::newRow("overlapping prefix") << "%aab%"
                                        << "aaab" << true;
    QTest::newRow("latin pattern in cyrillic text") << "%gt%"
                                                    << "Видео GT" << true;
    QTest::newRow("kelvin sign folds onto k") << "%k%" << QStringLiteral("\u212A") << true;
    QTest::newRow("long s folds onto s") << "%S%" << QStringLiteral("\u017F") << true;
    QTest::newRow("underscore over a cyrillic letter") << "a_c"
                                                       << "aжc" << true;
    // U+1F600 takes four bytes in UTF-8, yet "_" consumes all of them as one letter.
    QTest::newRow("underscore over a four-byte letter")
        << "a_c" << QStringLiteral("a\U0001F600c") << true;
    // "ж" is two bytes but one letter, so two underscores cannot match it.
    QTest::newRow("underscore is one whole letter") << "a__c"
                                                    << "aжc" << false;
    // Middle pieces are first looked for sixteen bytes at a time; these put
    // the piece before, across and after such a stretch, in either case.
    const QString longText = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz-0123456789");
    QTest::newRow("piece in the second stretch") << "%QRS%" << longText << true;
    QTest::newRow("piece across two stretches") << "%nopq%" << longText << true;
    QTest::newRow("piece in the tail") << "%-012%" << longText << true;
    // "789" occurs last at the very end of the text, so the piece would need a byte past the end.
    QTest::newRow("piece cut by the end") << "%789x%" << longText << false;
    // The suffix "-0123456789" is 11 characters long and begins at offset 36 of the 47. "xyz" sits
    // at offsets 33 to 35 and ends exactly where the suffix begins, so the text matches.
    QTest::newRow("piece ending where the suffix begins") << "%xyz%-0123456789" << longText << true;
    // "z-0" spans offsets 35 to 37 and crosses offset 36, where the suffix begins, so the text
    // does not match.
    QTest::newRow("piece overlapping the suffix") << "%z-0%-0123456789" << longText << false;
    // Thirty-two candidates for the first byte come before the real hit at the end; each one must
    // be rejected without skipping past "GT".
    QTest::newRow("first byte repeated before the hit")
        << "%gt%" << QStringLiteral("ggggggggggggggggggggggggggggggggGT") << true;
    // The first literal byte is "3", but the match starts one letter before it. "7300" matches
    // "_3_0", while "7400" does not, because 4 is not 3.
    QTest::newRow("underscore before the first byte looked for")
        << "%_3_0%" << QStringLiteral("NVIDIA GeForce 7300 GT and a 7400") << true;
    // Two underscores need two letters, and "a" has one.
    QTest::newRow("underscore only piece") << "%__%"
                                           << "a" << false;
    // "@" (0x40) and "`" (0x60) differ only in the bit that separates ASCII cases. Only letters
    // fold, so "@x" must not match "`x".
    QTest::newRow("letter search does not take the other symbol")
        << "%@x%" << QStringLiteral("````````````````````````````````x") << false;
    // Control character 0x17 differs from "7" (0x37) by that same bit. Digits are compared
    // exactly.
    QTest::newRow("digit search is exact") << "%7%" << QString(40, QChar(0x17)) << false;
    // ASCII patterns over names that mix Latin and Cyrillic words are
    // compared byte by byte; "_" takes one whole letter of either script.
    const QString mixed = QStringLiteral("NVIDIA GeForce 7300 GT видеокарта");
    // In "7300", the underscore takes the first "0".
    QTest::newRow("underscore piece in a mixed name") << "%73_0%" << mixed << true;
    // The lower-case "t" matches the "T", "_" takes the space, and "в" follows, so a piece spans
    // both scripts.
    QTest::newRow("underscore over a cyrillic letter in a piece") << "%t_в%" << mixed << true;
    QTest::newRow("two underscores are two cyrillic letters") << "%a__c%"
                                                              << "xaжжcx" << true;
    QTest::newRow("two underscores are not one cyrillic letter") << "%a__c%"
                                                                 << "xaжcx" << false;
    // The two underscores must take the two Cyrillic letters before "gt", counted as letters and
    // not as bytes.
    QTest::newRow("underscores before the byte looked for") << "%__gt%"
                                                            << "жжgt" << true;
    QTest::newRow("underscores before the byte looked for, too few") << "%__gt%"
                                                                     << "жgt" << false;
    QTest::newRow("underscore piece ending the text") << "%t_%"
                                                      << "GTж" << true;
    QTest::newRow("underscore piece past the text") << "%t__%"
                                                    << "GTж" << false;
    QTest::newRow("underscore prefix over a cyrillic letter") << "_b%"
                                                              << "жbc" << true;
    QTest::newRow("underscore prefix, too few letters") << "__b%"
                                                        << "жb" << false;
    // The pattern has no "%", so it must cover the whole text: "a" and then exactly one letter.
    QTest::newRow("whole text of underscores") << "a_"
                                               << "aж" << true;
    QTest::newRow("whole text of underscores, one letter more") << "a_"
                                                                << "aжж" << false;
    QTest::newRow("underscore suffix over a cyrillic letter") << "%a_"
                                                              << "жaж" << true;
    QTest::newRow("underscore suffix, one letter more") << "%a_"
                                                        << "aжж" << false;
    // The Kelvin sign still folds onto "k" when the text also holds Cyrillic letters.
    QTest::newRow("kelvin sign in a mixed name") << "%k%" << QStringLiteral("ж\u212A") << true;
    // "ſ" folds onto "s", and "_" then takes the following "ж".
    QTest::newRow("long s in a mixed name") << "%s_%" << QStringLiteral("ж\u017Fж") << true;
    QTest::newRow("k in a mixed name without a kelvin sign") << "%k%"
                                                             << "жK" << true;
    // The em dash folds onto no ASCII letter, so "s" is absent.
    QTest::newRow("s absent from a mixed name") << "%s%" << QStringLiteral("ж\u2014") << false;
}

// matches() works on UTF-8 byte views, so the pattern and text are converted with toUtf8 and a
// non-ASCII letter spans several bytes.
void DataLayerTest::likeMatchesLikeTheEngineWould() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    const QByteArray p = pattern.toUtf8();
    const QByteArray t = text.toUtf8();
    QCOMPARE(LikePattern(std::string_view(p.constData(), std::size_t(p.size())))
                 .matches(std::string_view(t.constData(), std::size_t(t.size()))),
             matches);
}

// like() compares ASCII patterns with the text byte by byte unless the text
// holds one of these two characters; any other character folding onto an
// ASCII one would make it miss rows.
void DataLayerTest::onlyTheKelvinSignAndTheLongSFoldOntoAscii() {
    // Collects every code point above ASCII whose index fold lands below 0x80. The surrogate range
    // is skipped because it holds no scalar values.
    QList<uint> foldingOntoAscii;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (IndexFold(c) < 0x80) foldingOntoAscii.append(uint(c));
    }
    // Exactly U+017F and U+212A fold onto ASCII. A new table entry that folds onto ASCII fails
    // here, before like() could miss rows because of it.
    QCOMPARE(foldingOntoAscii, (QList<uint>{0x017F, 0x212A}));
    QCOMPARE(uint(IndexFold(0x017F)), uint('s'));
    QCOMPARE(uint(IndexFold(0x212A)), uint('k'));
}

// Parses the program's own connection strings key by key. The provider, data source, password and
// mode get fields of their own, and every key also sits in values under its lower-cased name.
void DataLayerTest::connectionStringsParseKeyByKey() {
    const ConnectionSettings main = ParseConnectionString(MainCatalogueConnectionString());
    QCOMPARE(main.provider, QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
    QCOMPARE(main.dataSource, QStringLiteral("vek.mdb"));
    QCOMPARE(main.password, QStringLiteral("kavrel"));
    QCOMPARE(main.mode, ShareMode::DenyNone);
    QCOMPARE(main.values.value(QStringLiteral("extended properties")), QString());
    QCOMPARE(main.values.value(QStringLiteral("jet oledb:don't copy locale on compact")),
             QStringLiteral("False"));
    // The main string holds 19 keys, counting those whose values are empty.
    QCOMPARE(main.values.size(), 19);

    const ConnectionSettings about = ParseConnectionString(AboutCatalogueConnectionString());
    QCOMPARE(about.dataSource, QStringLiteral("vek.mdb"));
    QCOMPARE(about.password, QStringLiteral("kavrel"));

    // A single-quoted value may contain ";", and a doubled double quote inside double quotes reads
    // as one double quote.
    const ConnectionSettings quoted = ParseConnectionString(QStringLiteral(
        "Provider=X;Data Source='my;file.mdb';Jet OLEDB:Database Password=\"a\"\"b\""));
    QCOMPARE(quoted.dataSource, QStringLiteral("my;file.mdb"));
    QCOMPARE(quoted.password, QStringLiteral("a\"b"));
}

// Four malformed forms: a key with no "=", an unterminated quote, text after a closing quote, and
// a Mode outside the known set. ParseConnectionString must refuse each one with EOleException.
void DataLayerTest::malformedConnectionStringsAreRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("no equals") << "Provider";
    QTest::newRow("unterminated quote") << "Provider=\"abc";
    QTest::newRow("text after quote") << "Provider=\"abc\"x;";
    QTest::newRow("unknown mode") << "Provider=X;Mode=Sideways";
}

void DataLayerTest::malformedConnectionStringsAreRefused() {
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(EOleException, ParseConnectionString(text));
}

// Each row gives a connection string, whether to write vek.mdb first, the password recorded in the
// file, and the expected start of the error message. An empty message means the open must succeed.
void DataLayerTest::openingChecksProviderFileAndPassword_data() {
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<bool>("createFile");
    QTest::addColumn<QString>("recordedPassword");
    QTest::addColumn<QString>("expectedError");
    QTest::newRow("right password") << withPassword(QStringLiteral("kavrel")) << true << "kavrel"
                                    << "";
    QTest::newRow("wrong password") << withPassword(QStringLiteral("nope")) << true << "kavrel"
                                    << "Not a valid password.";
    QTest::newRow("no password given")
        << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=vek.mdb") << true
        << "kavrel"
        << "Not a valid password.";
    // A file that records no password opens with any password given.
    QTest::newRow("file records none") << withPassword(QStringLiteral("anything")) << true << ""
                                       << "";
    QTest::newRow("missing file") << withPassword(QStringLiteral("kavrel")) << false << "kavrel"
                                  << "Could not find file";
    QTest::newRow("unknown provider")
        << QStringLiteral("Provider=SQLOLEDB;Data Source=vek.mdb") << true << "kavrel"
        << "Provider cannot be found. It may not be properly installed.";
}

void DataLayerTest::openingChecksProviderFileAndPassword() {
    QFETCH(QString, connectionString);
    QFETCH(bool, createFile);
    QFETCH(QString, recordedPassword);
    QFETCH(QString, expectedError);
    // Makes a fresh temporary folder current, so the relative "vek.mdb" of the connection string
    // resolves inside it.
    TemporaryCurrentFolder folder;
    if (createFile) {
        WriteDriverCatalogue(folder.filePath(QStringLiteral("vek.mdb")), recordedPassword,
                             {kDriverColumns, {row(QStringLiteral("a"))}});
    }
    Connection connection(connectionString);
    try {
        connection.open();
        QVERIFY2(expectedError.isEmpty(), "opening should have failed");
        QVERIFY(connection.isOpen());
        // A second open() on a connection that is already open must succeed and leave it open.
        connection.open();  // a second open does nothing
        QVERIFY(connection.isOpen());
    } catch (const EOleException& error) {
        QVERIFY2(!expectedError.isEmpty(), qPrintable(error.message()));
        // Only the start of the message is fixed; the rest may go on past the prefix.
        QVERIFY2(error.message().startsWith(expectedError), qPrintable(error.message()));
        // A failed open must leave the connection closed.
        QVERIFY(!connection.isOpen());
    }
}

// A search must not change a byte of the catalogue. The results, the counter and the connection
// are all closed before the second hash, so nothing still pending can be written after it.
void DataLayerTest::openingNeverModifiesTheFile() {
    TemporaryDriverCatalogue catalogue({row(QStringLiteral("a"))});
    const QByteArray before = checksum(catalogue.file());
    QCOMPARE(catalogue.searchDrivers(QStringLiteral("a")), 1);
    catalogue.results.close();
    catalogue.counter.close();
    catalogue.connection.close();
    QCOMPARE(checksum(catalogue.file()), before);
}

// Whether a search narrowed by the trigram index finds what a scan of a
// plain table finds is tst_indexagreement's to check.
void DataLayerTest::searchFindsEveryLetterCase_data() {
    // Expected names are listed in table order. Empty text matches every row except the one whose
    // name is NULL, and the last entry stands for the row with an empty name.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    const QStringList geforce{QStringLiteral("NVIDIA GeForce 7300 GT"),
                              QStringLiteral("geforce 7300 gt (mobile)")};
    QTest::newRow("7300 GT") << "7300 GT" << geforce;
    QTest::newRow("7300 gt") << "7300 gt" << geforce;
    QTest::newRow("cyrillic") << "ВИДЕО" << QStringList{QStringLiteral("Видеокарта Radeon")};
    // Two Cyrillic capitals, "ЕО", match the lower-case "ео" inside "Видео".
    QTest::newRow("two cyrillic letters")
        << "ЕО" << QStringList{QStringLiteral("Видеокарта Radeon")};
    QTest::newRow("nothing") << "zzz" << QStringList();
    // An underscore typed by the user acts as a LIKE wildcard, so "73_0 G" finds both GeForce
    // rows.
    QTest::newRow("wildcard underscore") << "73_0 G" << geforce;
    QTest::newRow("everything but null")
        << ""
        << QStringList{QStringLiteral("NVIDIA GeForce 7300 GT"),
                       QStringLiteral("Видеокарта Radeon"),
                       QStringLiteral("geforce 7300 gt (mobile)"), QString()};
}

void DataLayerTest::searchFindsEveryLetterCase() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    // The catalogue gets one row with a NULL name and one with an empty name, to tell apart how
    // the search treats the two.
    QStringList nullName = row(QString());
    nullName[0] = QString();
    QStringList emptyName = row(QString());
    emptyName[0] = QStringLiteral("");
    TemporaryDriverCatalogue catalogue(
        {row(QStringLiteral("NVIDIA GeForce 7300 GT")), row(QStringLiteral("Видеокарта Radeon")),
         row(QStringLiteral("geforce 7300 gt (mobile)")), nullName, emptyName});
    // searchDrivers returns the count from the counter query. It is checked against the number of
    // rows the results query reads.
    const qint64 count = catalogue.searchDrivers(text);
    const Query& results = catalogue.results;
    QStringList names;
    for (int r = 0; r < results.rowCount(); ++r) names.append(results.value(r, 0));
    // The empty name stands in the expectation as a null QString: both read as empty text.
    QCOMPARE(names, expected);
    QCOMPARE(count, qint64(expected.size()));
    // Results read from the single table stay editable.
    QVERIFY(results.canModify());
}

// Typed text goes into LIKE as a bound value. The injection text finds only the row that holds it
// literally, and a lone apostrophe finds the two names that contain one.
void DataLayerTest::typedTextNeverBecomesSql_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("found");
    QTest::newRow("injection") << "x' OR '1'='1" << 1;
    QTest::newRow("apostrophe") << "O'Brien" << 1;
    QTest::newRow("lone apostrophe") << "'" << 2;
    QTest::newRow("statement end") << "'; DROP TABLE table_1; --" << 0;
    QTest::newRow("double quote") << "\"" << 0;
    // A single NUL character and a 100,000-character text both find nothing and raise no error.
    QTest::newRow("nul") << QString(QChar(0)) << 0;
    QTest::newRow("long") << QString(100000, u'x') << 0;
}

void DataLayerTest::typedTextNeverBecomesSql() {
    QFETCH(QString, text);
    QFETCH(int, found);
    TemporaryDriverCatalogue catalogue({row(QStringLiteral("name x' OR '1'='1 here")),
                                        row(QStringLiteral("O'Brien")),
                                        row(QStringLiteral("plain"))});
    QCOMPARE(catalogue.searchDrivers(text), qint64(found));
    QCOMPARE(catalogue.results.rowCount(), found);
    // After each hostile search, empty text still counts all three rows, so the table was left
    // intact.
    QCOMPARE(catalogue.searchDrivers(QString()), qint64(3));
}

// Checks lookups by name and by position, and the exact messages for a missing field name and an
// index out of range.
void DataLayerTest::fieldsByNameAndPosition() {
    TemporaryDriverCatalogue catalogue({row(QStringLiteral("a"))});
    Query& query = catalogue.results;
    // The query is not open yet, so even a real column name has no field to return.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, query.fieldByName(QStringLiteral("os")));
    query.setSelect(QStringLiteral("table_1"));
    query.open();
    // Field names are matched without regard to case: "OS" finds the column that "os" named.
    QCOMPARE(query.fieldByName(QStringLiteral("OS")), QStringLiteral("Windows XP"));
    QCOMPARE(query.field(1), QStringLiteral("Видеокарта"));
    try {
        query.fieldByName(QStringLiteral("missing"));
        QFAIL("expected an error");
    } catch (const EDatabaseError& error) {
        QCOMPARE(error.message(), QStringLiteral("ADOQuery1: Field 'missing' not found"));
    }
    try {
        // With eight columns, index 8 is one past the last column.
        query.field(8);
        QFAIL("expected an error");
    } catch (const EDatabaseError& error) {
        QCOMPARE(error.message(), QStringLiteral("List index out of bounds (8)"));
    }
}

// Deletes the last of three rows, then the first, and checks the current row after each deletion
// and what the file still holds.
void DataLayerTest::deletionRemovesFromResultAndFile() {
    TemporaryDriverCatalogue catalogue(
        {row(QStringLiteral("a1")), row(QStringLiteral("a2")), row(QStringLiteral("a3"))});
    Query& results = catalogue.results;
    catalogue.searchDrivers(QStringLiteral("a"));
    results.setCurrentRow(2);
    results.deleteCurrent();
    QCOMPARE(results.rowCount(), 2);
    QCOMPARE(results.currentRow(), 1);  // the last row went, its neighbour is current
    results.setCurrentRow(0);
    results.deleteCurrent();
    QCOMPARE(results.fieldByName(QStringLiteral("Наименование")), QStringLiteral("a2"));
    // A fresh search reads the file, so it shows that both deletions were written there.
    QCOMPARE(catalogue.searchDrivers(QStringLiteral("a")), qint64(1));
}

void DataLayerTest::refusedDeletionKeepsTheRow() {
    // The superuser's writes ignore file permissions, so a read-only file would not refuse the
    // delete.
    if (!quarrow::test::FilePermissionsBind())
        QSKIP("file permissions do not bind this process (the superuser)");
    TemporaryDriverCatalogue catalogue({row(QStringLiteral("a"))});
    // With owner read-only permission on the file, the delete below must fail when it writes.
    QFile::setPermissions(catalogue.file(), QFile::ReadOwner);
    catalogue.searchDrivers(QStringLiteral("a"));
    QVERIFY_THROWS_EXCEPTION(EOleException, catalogue.results.deleteCurrent());
    // The refused row stays both in the results and in the file.
    QCOMPARE(catalogue.results.rowCount(), 1);
    QCOMPARE(catalogue.searchDrivers(QStringLiteral("a")), qint64(1));
}

void DataLayerTest::rowsOfWideTablesAreDeletedAndChanged_data() {
    QTest::addColumn<int>("columns");
    // The engine nests a condition on every column one level deeper; the
    // program's connections allow it 100 levels.
    QTest::newRow("120 columns") << 120;
    // 120 and kMaxColumns both go past the 100 levels described above, so deleting and changing
    // rows must still work at these widths.
    QTest::newRow("as many as a catalogue may have") << kMaxColumns;
}

void DataLayerTest::rowsOfWideTablesAreDeletedAndChanged() {
    QFETCH(int, columns);
    QStringList names = kDriverColumns;
    while (names.size() < columns) names.append(QStringLiteral("extra%1").arg(names.size()));
    // Pads each row with values "vN" to the width of the header.
    const auto wideRow = [&names](const QString& name) {
        QStringList values = row(name);
        while (values.size() < names.size())
            values.append(QStringLiteral("v%1").arg(values.size()));
        return values;
    };
    TemporaryCurrentFolder folder;
    WriteDriverCatalogue(folder.filePath(QStringLiteral("vek.mdb")), QStringLiteral("kavrel"),
                         {names,
                          {wideRow(QStringLiteral("w1")), wideRow(QStringLiteral("w2")),
                           wideRow(QStringLiteral("w3"))}});
    quarrow::test::SearchConnection catalogue(MainCatalogueConnectionString());
    Query& results = catalogue.results;
    QCOMPARE(catalogue.searchDrivers(QStringLiteral("w")), qint64(3));
    QVERIFY(results.canModify());
    QCOMPARE(results.fieldNames().size(), columns);

    // Deletes w2. Row 1 is then w3, whose last column is changed next.
    results.setCurrentRow(1);
    results.deleteCurrent();
    const int last = columns - 1;
    results.updateRow(1, {{last, QStringLiteral("changed")}});
    QCOMPARE(results.value(1, last), QStringLiteral("changed"));
    // A fresh search reads the file: w1 and w3 remain, and the change to w3's last column is
    // there.
    QCOMPARE(catalogue.searchDrivers(QStringLiteral("w")), qint64(2));
    QCOMPARE(results.value(0, 0), QStringLiteral("w1"));
    QCOMPARE(results.value(1, 0), QStringLiteral("w3"));
    QCOMPARE(results.value(1, last), QStringLiteral("changed"));
}

// Two connections in Share Deny Write mode on one file: the second is refused while the first is
// open, and opens once the first is closed.
void DataLayerTest::denyWriteConnectionsExcludeEachOther() {
    TemporaryCurrentFolder folder;
    WriteDeviceCatalogue(folder.filePath(QStringLiteral("dev.mdb")), QStringLiteral("kavrel"),
                         {{QStringLiteral("Код"), QStringLiteral("device")},
                          {{QStringLiteral("1"), QStringLiteral("x")}}});
    const QString text = QStringLiteral(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=dev.mdb;Mode=Share Deny Write;"
        "Jet OLEDB:Database Password=kavrel");
    Connection first(text);
    first.open();
    Connection second(text);
    QVERIFY_THROWS_EXCEPTION(EOleException, second.open());
    first.close();
    second.open();
    QVERIFY(second.isOpen());
}

void DataLayerTest::readOnlyConnectionsReadBesideDenyWrite() {
    TemporaryCurrentFolder folder;
    WriteDeviceCatalogue(folder.filePath(QStringLiteral("dev.mdb")), QStringLiteral("kavrel"),
                         {{QStringLiteral("Код"), QStringLiteral("device")},
                          {{QStringLiteral("1"), QStringLiteral("x")}}});
    const QString denyWrite = QStringLiteral(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=dev.mdb;Mode=Share Deny Write;"
        "Jet OLEDB:Database Password=kavrel");
    const QString readOnly = QStringLiteral(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=dev.mdb;Mode=Read;"
        "Jet OLEDB:Database Password=kavrel");
    // Counts the device rows through a new query on the given connection and returns the count as
    // an integer.
    const auto count = [](Connection& connection) {
        Query query(&connection, QStringLiteral("ADOQuery2"));
        query.setSql(QStringLiteral("SELECT count(*) AS n FROM device"));
        query.open();
        return query.fieldByNameAsInteger(QStringLiteral("n"));
    };
    // Either may come first; the reader writes nothing the other protects.
    for (const bool readerFirst : {false, true}) {
        // Both connections are local to one pass, so each pass starts with no connection on the
        // file.
        Connection holder(denyWrite);
        Connection reader(readOnly);
        if (readerFirst) reader.open();
        holder.open();
        reader.open();
        QCOMPARE(count(reader), qint64(1));
        // sqlite3_db_readonly returns 1 when the "main" database of the handle was opened
        // read-only.
        QCOMPARE(sqlite3_db_readonly(reader.handle(), "main"), 1);
        QCOMPARE(count(holder), qint64(1));
    }
    // Writers other than the holder are still kept out.
    Connection holder(denyWrite);
    holder.open();
    Connection writer(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=dev.mdb;Mode=Share Deny None;"
                       "Jet OLEDB:Database Password=kavrel"));
    QVERIFY_THROWS_EXCEPTION(EOleException, writer.open());
}

// A text of two characters, "gt", is searched with LIKE alone, and its count is 3. "7300 GT" is
// also narrowed by a MATCH on the trigram table, and every delete, update and insert must keep
// that index in step.
void DataLayerTest::trigramIndexIsUsedAndFollowsEveryWrite() {
    TemporaryDriverCatalogue catalogue({row(QStringLiteral("GeForce 7300 GT")),
                                        row(QStringLiteral("Radeon 9600")),
                                        row(QStringLiteral("geforce 7300 gt go"))});
    Connection& connection = catalogue.connection;
    connection.open();

    Query& results = catalogue.results;
    Query& counter = catalogue.counter;
    RunDriverSearch(connection, results, counter, QStringLiteral("gt"));
    QCOMPARE(results.sqlText(), QStringLiteral("SELECT * FROM table_1 WHERE Наименование LIKE ?"));
    QCOMPARE(results.parameters(), QStringList{QStringLiteral("%gt%")});
    // Two rows contain "7300 GT". The MATCH parameter then holds "730", "0 G" and " GT", which
    // start at offsets 0, 3 and 4 of the seven characters, so together they cover every character.
    QCOMPARE(RunDriverSearch(connection, results, counter, QStringLiteral("7300 GT")), qint64(2));
    const QString narrowed = QStringLiteral(
        "Наименование LIKE ? AND rowid IN (SELECT rowid FROM \"table_1_trigram\" WHERE "
        "\"table_1_trigram\" MATCH ?)");
    QCOMPARE(results.sqlText(), QStringLiteral("SELECT * FROM table_1 WHERE ") + narrowed);
    // The counter query repeats the narrowed condition and binds the same two parameters.
    QCOMPARE(counter.sqlText(),
             QStringLiteral("select count(*) as url from table_1 WHERE ") + narrowed);
    const QStringList parameters{QStringLiteral("%7300 GT%"),
                                 QStringLiteral("\"730\" \"0 G\" \" GT\"")};
    QCOMPARE(results.parameters(), parameters);
    QCOMPARE(counter.parameters(), parameters);
    // Deletes the current row, "GeForce 7300 GT". Row 0 is then "geforce 7300 gt go", which the
    // update renames.
    results.deleteCurrent();
    results.updateRow(0, {{0, QStringLiteral("Quadro 7300 GTX")}});
    QCOMPARE(RunDriverSearch(connection, results, counter, QStringLiteral("7300 GT")), qint64(1));
    QCOMPARE(results.fieldByName(QStringLiteral("Наименование")),
             QStringLiteral("Quadro 7300 GTX"));
    // Neither remaining name contains "GeForce".
    QCOMPARE(RunDriverSearch(connection, results, counter, QStringLiteral("GeForce")), qint64(0));
    // Inserts a row while the results of that search are empty; the search for "eforce" then finds
    // it through the index.
    results.insertRow(0, {{0, QStringLiteral("GeForce 6200")}});
    QCOMPARE(RunDriverSearch(connection, results, counter, QStringLiteral("eforce")), qint64(1));
    // The FTS5 'integrity-check' command fails if the trigram index no longer matches the table
    // contents.
    Exec(connection.handle(),
         "INSERT INTO table_1_trigram(table_1_trigram, rank) VALUES ('integrity-check', 1)");
}

namespace {

// How the engine runs a statement, its plan's lines joined.
QString queryPlan(sqlite3* db, const QString& sql, const QStringList& parameters) {
    // Column 3 of each EXPLAIN QUERY PLAN row holds the text of one plan step. Parameters are
    // bound from index 1, in the order given.
    Statement plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    for (int k = 0; k < parameters.size(); ++k) plan.bindText(k + 1, parameters[k]);
    QStringList lines;
    while (plan.step()) lines.append(plan.text(3));
    return lines.join(u'\n');
}

}  // namespace

// "gt" is shorter than a trigram. The count reads the names from the covering index table_1_names,
// while the rows come from a plain scan of the table.
void DataLayerTest::shortTextsAreCountedFromTheNamesIndex() {
    TemporaryCurrentFolder folder;
    WriteDriverCatalogue(folder.filePath(QStringLiteral("vek.mdb")), QStringLiteral("kavrel"),
                         {kDriverColumns,
                          {row(QStringLiteral("Radeon 9600 GT")), row(QStringLiteral("GeForce GT")),
                           row(QStringLiteral("Atheros")), row(QStringLiteral("ASMedia gt"))}});
    Connection connection(MainCatalogueConnectionString());
    Query results(&connection, QStringLiteral("ADOQuery1"));
    Query counter(&connection, QStringLiteral("ADOQuery2"));
    // Three of the four names contain "gt"; "Atheros" does not.
    QCOMPARE(RunDriverSearch(connection, results, counter, QStringLiteral("gt")), qint64(3));
    // The rows come from the table in its order; only the count reads the
    // names, which the index holds sorted.
    QCOMPARE(results.value(0, 0), QStringLiteral("Radeon 9600 GT"));
    QCOMPARE(results.value(2, 0), QStringLiteral("ASMedia gt"));
    const QStringList pattern{QStringLiteral("%gt%")};
    const QString countPlan = queryPlan(connection.handle(), counter.sqlText(), pattern);
    QVERIFY2(countPlan.contains(QStringLiteral("COVERING INDEX table_1_names")),
             qPrintable(countPlan));
    const QString selectPlan = queryPlan(connection.handle(), results.sqlText(), pattern);
    // The select must not use any index, so its rows keep the table's order.
    QVERIFY2(!selectPlan.contains(QStringLiteral("INDEX")), qPrintable(selectPlan));

    // The index follows every write.
    results.deleteCurrent();
    results.updateRow(0, {{0, QStringLiteral("GeForce 7300")}});
    results.insertRow(0, {{0, QStringLiteral("Quadro GT")}});
    QCOMPARE(RunDriverSearch(connection, results, counter, QStringLiteral("gt")), qint64(2));
    Statement check(connection.handle(), "PRAGMA integrity_check");
    QVERIFY(check.step());
    QCOMPARE(check.text(0), QStringLiteral("ok"));
}

// Value budgets: the default keeps every row, 4000 bytes keeps only the first rows, and 0 keeps
// nothing but row ids.
void DataLayerTest::largeResultsReadRowsBackById_data() {
    QTest::addColumn<int>("budget");
    QTest::newRow("all rows kept") << int(ResultSet::kDefaultValueBudget);
    QTest::newRow("first rows kept") << 4000;
    QTest::newRow("only ids kept") << 0;
}

void DataLayerTest::largeResultsReadRowsBackById() {
    QFETCH(int, budget);
    // Rows read back make many times the budget, so they are dropped and
    // read again; "driver 12" finds 1,111 of them.
    const int rows = 18000;
    QList<QStringList> table;
    for (int k = 0; k < rows; ++k) table.append(row(QStringLiteral("driver %1").arg(k)));
    TemporaryDriverCatalogue catalogue(table);
    Connection& connection = catalogue.connection;
    Query& results = catalogue.results;
    results.setValueBudget(std::size_t(budget));
    Query& counter = catalogue.counter;
    QCOMPARE(RunDriverSearch(connection, results, counter, QStringLiteral("driver")), qint64(rows));

    for (int pass = 0; pass < 2; ++pass) {
        // Samples every 97th row on two passes, so rows dropped under the budget are read back by
        // id on the second pass as well.
        for (int r = 0; r < rows; r += 97) {
            QCOMPARE(results.value(r, 0), QStringLiteral("driver %1").arg(r));
            QCOMPARE(results.value(r, 6), QStringLiteral("http://example.com/d.zip"));
        }
    }
    // Deletes row 17998. Its place is then taken by "driver 17999", which becomes current.
    results.setCurrentRow(rows - 2);
    results.deleteCurrent();
    QCOMPARE(results.rowCount(), rows - 1);
    QCOMPARE(results.fieldByName(QStringLiteral("Наименование")),
             QStringLiteral("driver %1").arg(rows - 1));
    // Changes column 2 of that row. The name must stay, and an untouched row far away must still
    // read correctly.
    results.updateRow(rows - 2, {{2, QStringLiteral("Linux")}});
    QCOMPARE(results.value(rows - 2, 2), QStringLiteral("Linux"));
    QCOMPARE(results.value(rows - 2, 0), QStringLiteral("driver %1").arg(rows - 1));
    QCOMPARE(results.value(5, 0), QStringLiteral("driver 5"));
    QCOMPARE(RunDriverSearch(connection, results, counter, QStringLiteral("driver")),
             qint64(rows - 1));

    // A smaller search reuses the memory of the large result it replaces.
    QCOMPARE(RunDriverSearch(connection, results, counter, QStringLiteral("driver 7")),
             qint64(1111));
    QCOMPARE(results.rowCount(), 1111);
    QCOMPARE(results.value(0, 0), QStringLiteral("driver 7"));
    QCOMPARE(results.value(1, 0), QStringLiteral("driver 70"));
    QCOMPARE(RunDriverSearch(connection, results, counter, QStringLiteral("driver 12")),
             qint64(1111));
    QCOMPARE(results.value(0, 0), QStringLiteral("driver 12"));
    QCOMPARE(results.value(results.rowCount() - 1, 0), QStringLiteral("driver 12999"));
}

void DataLayerTest::longValuesAreKeptByTheirHeads_data() {
    QTest::addColumn<int>("budget");
    // Four heads' worth of budget is well short of one head for each of the 41 rows, so rows must
    // be read back.
    QTest::newRow("rows kept") << int(ResultSet::kDefaultValueBudget);
    QTest::newRow("rows read back") << int(ResultSet::kHeadBytes * 4);
}

void DataLayerTest::longValuesAreKeptByTheirHeads() {
    QFETCH(int, budget);
    // Names of 200 KB, with characters of two and three bytes that the
    // heads cut through.
    const int rows = 40;
    // "Видео€x" takes 14 UTF-8 bytes: five two-byte letters, the three-byte euro sign and x. It is
    // repeated 200,000 / 15 = 13,333 times, which gives about 187 KB of name, and a head boundary
    // can fall inside a letter.
    const auto longName = [](int k) {
        return QStringLiteral("driver %1 ").arg(k) +
               QStringLiteral("Видео€x").repeated(200'000 / 15) + QString::number(k);
    };
    QList<QStringList> table;
    for (int k = 0; k < rows; ++k) table.append(row(longName(k)));
    table.append(row(QStringLiteral("driver short")));
    // A plain table with no trigram index, so every name goes through like().
    TemporaryDriverCatalogue catalogue(table, DriverTableLayout::Plain);
    Query& results = catalogue.results;
    results.setValueBudget(std::size_t(budget));
    QCOMPARE(
        RunDriverSearch(catalogue.connection, results, catalogue.counter, QStringLiteral("driver")),
        qint64(rows + 1));

    // What the grid shows of every row, read twice: never a whole value.
    const std::size_t wholeValues = std::size_t(rows) * 200'000 * 2;
    // Heads and bookkeeping of every row, or twice the budget if less, with
    // room for the rows that pass it.
    const std::size_t rowHeads = ResultSet::kHeadBytes + 1024;
    // The bound is the smaller of twice the budget and 41 row heads, plus two row heads of slack.
    const std::size_t bound =
        std::min(std::size_t(2 * budget), std::size_t(rows + 1) * rowHeads) + 2 * rowHeads;
    for (int pass = 0; pass < 2; ++pass) {
        for (int r = 0; r <= rows; ++r) {
            const QString name = r < rows ? longName(r) : QStringLiteral("driver short");
            // Compares the head with the first 2001 characters of the name.
            QCOMPARE(results.valueHead(r, 0, 2000), name.left(2001));
            QCOMPARE(results.value(r, 2), QStringLiteral("Windows XP"));
        }
        QVERIFY2(results.heldValueBytes() < bound,
                 qPrintable(QString::number(results.heldValueBytes())));
    }
    // The bound must stay below a tenth of what holding whole values would take.
    QVERIFY(bound < wholeValues / 10);

    // Whole values are read again, one row at a time, where they are asked for.
    for (int r = rows - 1; r >= 0; r -= 7) {
        QCOMPARE(results.value(r, 0), longName(r));
        QVERIFY(results.heldValueBytes() < bound + 400'000);
    }
    results.setCurrentRow(3);
    QCOMPARE(results.fieldByName(QStringLiteral("Наименование")), longName(3));
    // Writing another column must leave the long name whole, in the results and in the file.
    results.updateRow(3, {{2, QStringLiteral("Linux")}});
    QCOMPARE(results.value(3, 0), longName(3));
    QCOMPARE(results.value(3, 2), QStringLiteral("Linux"));

    // Another program changes a long name far past its head. A row kept
    // since the search is no longer the one shown and is not written; a row
    // read back is read as the file holds it when it is shown, and written
    // without undoing the other program's change.
    sqlite3* other = nullptr;
    // substr counts from 1. It keeps characters 1 to 50,000, puts "Z" in place of character 50,001
    // and keeps the rest, so QString index 50,000 changes.
    QCOMPARE(sqlite3_open(catalogue.file().toUtf8().constData(), &other), SQLITE_OK);
    const int changed = sqlite3_exec(
        other,
        "UPDATE table_1 SET \"Наименование\" = substr(\"Наименование\", 1, 50000) || 'Z' || "
        "substr(\"Наименование\", 50002) WHERE \"Наименование\" LIKE 'driver 5 %'",
        nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QCOMPARE(changed, SQLITE_OK);
    QCOMPARE(results.valueHead(5, 0, 2000), longName(5).left(2001));
    // The row is read back when the budget is below one head for each of the 41 rows.
    const bool readBack = budget < int(ResultSet::kHeadBytes) * (rows + 1);
    if (readBack) {
        // The row read back is taken from the file as it stands now, so the update keeps the other
        // program's "Z".
        results.updateRow(5, {{2, QStringLiteral("Linux")}});
        QString changedName = longName(5);
        changedName[50'000] = u'Z';
        QCOMPARE(results.value(5, 0), changedName);
        QCOMPARE(results.value(5, 2), QStringLiteral("Linux"));
    } else {
        // A row kept since the search no longer matches the file, so both the update and the
        // delete are refused and its value stays as it was.
        QVERIFY_THROWS_EXCEPTION(EOleException,
                                 results.updateRow(5, {{2, QStringLiteral("Linux")}}));
        results.setCurrentRow(5);
        QVERIFY_THROWS_EXCEPTION(EOleException, results.deleteCurrent());
        QCOMPARE(results.value(5, 2), QStringLiteral("Windows XP"));
    }
    QCOMPARE(results.rowCount(), rows + 1);
}

void DataLayerTest::likeReportsTheBytesItCompares_data() {
    QTest::addColumn<QString>("unit");
    QTest::newRow("ASCII") << QStringLiteral("ab");
    QTest::newRow("Cyrillic") << QStringLiteral("аб");
}

void DataLayerTest::likeReportsTheBytesItCompares() {
    QFETCH(QString, unit);
    // Every other place of the text begins the pattern's long middle part,
    // which fails only at its end; with "_" in it, every place is tried in
    // turn: some 37 million characters compared. The text holds every three
    // characters of the pattern, so that an index of them cannot leave it
    // out.
    const QByteArray text = (unit + QStringLiteral("c") + unit.repeated(10'000)).toUtf8();
    const QString typed = unit.repeated(2'500) + QStringLiteral("_c");
    const QByteArray pattern = (u'%' + typed + u'%').toUtf8();
    const LikePattern like(std::string_view(pattern.constData(), std::size_t(pattern.size())));
    const std::string_view subject(text.constData(), std::size_t(text.size()));

    std::uint64_t reported = 0;
    LikeWork work;
    // Each call reports more bytes compared. Returning true lets the match go on.
    work.look = [&reported](std::uint64_t bytes) {
        reported += bytes;
        return true;
    };
    // Starts as true, so the check below shows that matches() sets it to false.
    bool stopped = true;
    QVERIFY(!like.matches(subject, &work, &stopped));
    QVERIFY(!stopped);
    // Bytes not yet reported wait in sinceLook, so both counts are added.
    QVERIFY2(reported + work.sinceLook > 30'000'000, qPrintable(QString::number(reported)));

    // Stopped at the first look.
    int looks = 0;
    work.sinceLook = 0;
    // The first call returns false, since 1 > 1 is false, and that stops the match at once.
    work.look = [&looks](std::uint64_t) { return ++looks > 1; };
    QVERIFY(!like.matches(subject, &work, &stopped));
    QVERIFY(stopped);
    QCOMPARE(looks, 1);

    // In a statement: stopped with the bound's message.
    TemporaryDriverCatalogue catalogue(
        {row(QString::fromUtf8(text)), row(QString::fromUtf8(text))});
    catalogue.connection.open();
    // A work limit of 5,000,000 is far below the tens of millions of bytes this search needs, so
    // the statement must be stopped. The slow-work handler, given 0 as its second argument, must
    // be called at least once.
    catalogue.connection.setWorkLimit(5'000'000);
    int slow = 0;
    catalogue.connection.setSlowWorkHandler([&slow] { ++slow; }, 0);
    try {
        catalogue.searchDrivers(typed);
        QFAIL("The search was not stopped");
    } catch (const EOleException& error) {
        QCOMPARE(error.message(),
                 QStringLiteral("The statement was stopped: it took far more work than reading "
                                "any catalogue needs, so the file cannot be what it seems."));
    }
    QVERIFY(slow > 0);
    // With the default limit, the same search finishes and finds nothing.
    catalogue.connection.setWorkLimit(Connection::kDefaultWorkLimit);
    QCOMPARE(catalogue.searchDrivers(typed), qint64(0));
    // The 2,500 units alone are found in both rows.
    QCOMPARE(catalogue.searchDrivers(unit.repeated(2'500)), qint64(2));
}

void DataLayerTest::longTypedTextIsFoundInLinearTime_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("typedUnit");
    QTest::newRow("ASCII") << QStringLiteral("ab") << QStringLiteral("ab");
    QTest::newRow("ASCII, other case") << QStringLiteral("ab") << QStringLiteral("AB");
    QTest::newRow("Cyrillic") << QStringLiteral("аб") << QStringLiteral("аб");
    QTest::newRow("Cyrillic, other case") << QStringLiteral("аб") << QStringLiteral("АБ");
}

void DataLayerTest::longTypedTextIsFoundInLinearTime() {
    QFETCH(QString, unit);
    QFETCH(QString, typedUnit);
    // 400 names of 20 KB, a typed text of 5,001 characters whose every
    // three characters each name holds, and which begins at every other
    // place of each name but lies whole in none, or at the very end of one.
    const QString typed = typedUnit.repeated(2'500) + u'c';
    const QString name = unit + u'c' + unit.repeated(10'000);
    // Only the last name ends with the typed text, lower-cased. The rows typed in the other case
    // can match it only through folding.
    const QString last = name + typed.toLower();

    // Runs one match and returns the bytes it compared, counting those still in sinceLook. The
    // result of the match goes to *matched.
    const auto work = [](const QString& pattern, const QString& text, bool* matched) {
        const QByteArray p = pattern.toUtf8();
        const QByteArray t = text.toUtf8();
        std::uint64_t bytes = 0;
        LikeWork counted;
        counted.look = [&bytes](std::uint64_t more) {
            bytes += more;
            return true;
        };
        bool stopped = false;
        *matched = LikePattern(std::string_view(p.constData(), std::size_t(p.size())))
                       .matches(std::string_view(t.constData(), std::size_t(t.size())), &counted,
                                &stopped);
        return bytes + counted.sinceLook;
    };
    bool matched = true;
    const std::uint64_t none = work(u'%' + typed + u'%', name, &matched);
    QVERIFY(!matched);
    // Linear time means fewer than four times the text's bytes compared, whether or not the text
    // matches.
    QVERIFY2(none < 4 * std::uint64_t(name.toUtf8().size()), qPrintable(QString::number(none)));
    const std::uint64_t one = work(u'%' + typed + u'%', last, &matched);
    QVERIFY(matched);
    QVERIFY2(one < 4 * std::uint64_t(last.toUtf8().size()), qPrintable(QString::number(one)));

    QList<QStringList> table;
    for (int k = 0; k < 399; ++k) table.append(row(name));
    table.append(row(last));
    // A plain table: every name goes through like().
    TemporaryDriverCatalogue catalogue(table, DriverTableLayout::Plain);
    catalogue.connection.open();
    // A bound that a search trying every place in turn would pass many
    // times over: four times the names' bytes.
    catalogue.connection.setWorkLimit(4 * 400 * std::uint64_t(last.toUtf8().size()));
    QCOMPARE(catalogue.searchDrivers(typed), qint64(1));
    // valueHead(0, 0, 10) is compared with the first 11 characters of the name.
    QCOMPARE(catalogue.results.valueHead(0, 0, 10), last.left(11));
    // Putting "x" in place of the final "c" makes the typed text appear nowhere.
    QCOMPARE(catalogue.searchDrivers(typed.chopped(1) + u'x'), qint64(0));
}

void DataLayerTest::scansSeeWhatAnotherConnectionWroteBetweenThem() {
    // No page read by one scan may outlive the read that another writer
    // could change the file after.
    const int rows = 6000;  // a file of several megabytes
    QList<QStringList> table;
    for (int k = 0; k < rows; ++k) table.append(row(QStringLiteral("driver %1").arg(k)));
    TemporaryDriverCatalogue catalogue(table);
    const QString path = catalogue.file();
    Connection& connection = catalogue.connection;
    Query& results = catalogue.results;
    Query& counter = catalogue.counter;
    QCOMPARE(RunDriverSearch(connection, results, counter, QStringLiteral("d")), qint64(rows));

    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    const auto otherExec = [other](const char* sql) {
        QCOMPARE(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    };
    // The last rows lie in the piece the scan read last.
    otherExec("UPDATE table_1 SET \"Наименование\" = 'moved driver' WHERE rowid = 6000");
    otherExec("DELETE FROM table_1 WHERE rowid = 11");
    otherExec("INSERT INTO table_1 (\"Наименование\") VALUES ('added driver')");
    sqlite3_close(other);

    QCOMPARE(RunDriverSearch(connection, results, counter, QStringLiteral("moved")), qint64(1));
    QCOMPARE(results.value(0, 0), QStringLiteral("moved driver"));
    QCOMPARE(RunDriverSearch(connection, results, counter, QStringLiteral("d")), qint64(rows));
    QCOMPARE(results.rowCount(), rows);
    // With "driver 10" gone, row 10 is "driver 11".
    QCOMPARE(results.value(9, 0), QStringLiteral("driver 9"));
    QCOMPARE(results.value(10, 0), QStringLiteral("driver 11"));
    // The renamed row stays in its place, second to last, and the added row comes last.
    QCOMPARE(results.value(rows - 2, 0), QStringLiteral("moved driver"));
    QCOMPARE(results.value(rows - 1, 0), QStringLiteral("added driver"));
}

// Windows reaches such a folder only through its wide-character calls, which
// the engine, the share locks and the file checks must all use.
void DataLayerTest::cataloguesInAFolderWithCyrillicAndBlanks() {
    // A folder name with Cyrillic letters and blanks under a fresh temporary folder, made current
    // so the catalogues can be named by relative paths.
    quarrow::test::TemporaryCurrentFolder base;
    const QString name = QStringLiteral("Драйверы и базы");
    QVERIFY(QDir(base.path()).mkdir(name));
    QVERIFY(QDir::setCurrent(base.filePath(name)));
    WriteDriverCatalogue(
        QStringLiteral("vek.mdb"), QStringLiteral("kavrel"),
        {kDriverColumns,
         {row(QStringLiteral("GeForce 7300 GT")), row(QStringLiteral("Радеон 9600"))}});
    WriteDeviceCatalogue(QStringLiteral("dev.mdb"), QStringLiteral("kavrel"),
                         {{QStringLiteral("Код"), QStringLiteral("device")},
                          {{QStringLiteral("1"), QStringLiteral("PCI\\VEN_10DE&DEV_0393")}}});

    quarrow::test::SearchConnection drivers(MainCatalogueConnectionString());
    // The lower-case "радеон" finds "Радеон 9600" by case folding.
    QCOMPARE(drivers.searchDrivers(QStringLiteral("радеон")), qint64(1));
    // The connection resolved its file inside the new folder.
    QCOMPARE(QFileInfo(drivers.connection.filePath()).dir().dirName(), name);
    // The delete must reach the file through this path, as the next two searches show.
    drivers.results.deleteCurrent();
    QCOMPARE(drivers.searchDrivers(QStringLiteral("радеон")), qint64(0));
    QCOMPARE(drivers.searchDrivers(QStringLiteral("GT")), qint64(1));

    // The device catalogue's own connection string keeps a second connection out while the first
    // is open, as the Share Deny Write test above does.
    Connection devices(DeviceCatalogueConnectionString());
    devices.open();
    Connection second(DeviceCatalogueConnectionString());
    QVERIFY_THROWS_EXCEPTION(EOleException, second.open());
    devices.close();
    second.open();
    QVERIFY(second.isOpen());
    // No rollback journal is left beside the driver catalogue after the delete.
    QVERIFY(!QFile::exists(QStringLiteral("vek.mdb-journal")));
}

// Runs every test slot under a QCoreApplication. The .moc include below is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(DataLayerTest)
#include "tst_datalayer.moc"
