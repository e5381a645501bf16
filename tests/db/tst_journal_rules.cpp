// The proof by which a rollback journal is found to belong to another file
// than the one beside it, on journals written byte by byte as the engine
// writes them: only a journal that the file cannot have come from is set
// aside; every other one is left for the engine to roll back.
#include "CatalogueWriter.h"
#include "TestSupport.h"
#include "db/CatalogueFile.h"
#include "db/RollbackJournal.h"

#include <QFile>
#include <QtTest>

using namespace quarrow;

namespace {

// Sector size written into the header at offset 20; the header is also padded to this many bytes,
// so the first record starts at byte 512.
constexpr std::uint32_t kSector = 512;

// Stores value big-endian, most significant byte first, at bytes at..at+3; the caller must have
// sized the array, since nothing is appended.
void put32(QByteArray& bytes, qsizetype at, std::uint32_t value) {
    bytes[at] = char(value >> 24);
    bytes[at + 1] = char(value >> 16);
    bytes[at + 2] = char(value >> 8);
    bytes[at + 3] = char(value);
}

// Reads four bytes big-endian. Each byte goes through quint8 first so a char above 0x7f does not
// sign-extend into the higher bits.
std::uint32_t get32(const QByteArray& bytes, qsizetype at) {
    return std::uint32_t(quint8(bytes[at])) << 24 | std::uint32_t(quint8(bytes[at + 1])) << 16 |
           std::uint32_t(quint8(bytes[at + 2])) << 8 | std::uint32_t(quint8(bytes[at + 3]));
}

// One saved page of a journal. content may be shorter than the journal's page size; journalOf
// leaves the rest of the page zero.
struct Record {
    std::uint32_t page;
    QByteArray content;
    bool torn = false;  // its checksum does not fit
};

// A journal as the engine writes it: a header padded to a sector, then each
// record's page number, the page as it was, and its checksum.
QByteArray journalOf(std::uint32_t originalPages, std::uint32_t pageSize,
                     const QList<Record>& records) {
    // Seeds every record's sum and is also stored in the header at offset 12, so a checksum only
    // fits when both use the same value.
    constexpr std::uint32_t kChecksumInit = 0x12345678;
    // The header is zero-filled to one sector. Fields sit at 8 (record count), 12 (checksum seed),
    // 16 (original page count), 20 (sector size) and 24 (page size).
    QByteArray journal(kSector, '\0');
    // Copied byte for byte into the first eight bytes, as the engine expects them.
    const char magic[] = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
    journal.replace(0, 8, QByteArray(magic, 8));
    // The record count is the number of records that follow, including a torn one.
    put32(journal, 8, std::uint32_t(records.size()));
    put32(journal, 12, kChecksumInit);
    put32(journal, 16, originalPages);
    put32(journal, 20, kSector);
    put32(journal, 24, pageSize);
    for (const Record& record : records) {
        // Each record is 8 + pageSize bytes: a 4-byte page number, the page, then a 4-byte
        // checksum. Bytes not covered by content stay zero.
        QByteArray bytes(8 + qsizetype(pageSize), '\0');
        put32(bytes, 0, record.page);
        bytes.replace(4, record.content.size(), record.content);
        std::uint32_t sum = kChecksumInit;
        // Sums every 200th byte of the page, walking down from pageSize - 200 while the index
        // stays above zero. For 4096 that is 3896, 3696, … 96, so 20 bytes. For 512 it is 312 and
        // 112. Byte 0 is never counted.
        for (qsizetype i = qsizetype(pageSize) - 200; i > 0; i -= 200) sum += quint8(bytes[4 + i]);
        // A torn record stores the sum plus one, so its checksum cannot match.
        put32(bytes, 4 + qsizetype(pageSize), record.torn ? sum + 1 : sum);
        journal += bytes;
    }
    return journal;
}

// The expected outcome of one row. SetAside means the journal was judged to belong to another
// file; otherwise it stays for the engine.
enum class Verdict { LeftToTheEngine, SetAside };

}  // namespace

// Lets Verdict be a column type and be fetched with QFETCH.
Q_DECLARE_METATYPE(Verdict)

class JournalRulesTest : public QObject {
    Q_OBJECT

private slots:
    void journalsBesideACatalogue_data();
    void journalsBesideACatalogue();
    void journalWithoutTheEnginesHeaderIsLeft();
};

void JournalRulesTest::journalsBesideACatalogue_data() {
    // How the journal is made from the file: the saved page 1's change
    // counter relative to the file's (no page 1 when absent), the page size
    // (0: the file's), the original page count relative to the file's, and
    // records before page 1.
    QTest::addColumn<int>("counterOffset");
    QTest::addColumn<bool>("savesPageOne");
    QTest::addColumn<bool>("pageOneTorn");
    QTest::addColumn<int>("otherPagesFirst");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("pagesOffset");
    QTest::addColumn<int>("grownPages");  // added to the file since the start
    QTest::addColumn<Verdict>("verdict");
    // grownPages comes last with a default, so only the row that grows the file passes it. It is
    // still streamed before verdict, in the order the columns were added.
    const auto row = [](const char* name, int counterOffset, bool savesPageOne, bool torn,
                        int otherPagesFirst, int pageSize, int pagesOffset, Verdict verdict,
                        int grownPages = 0) {
        QTest::newRow(name) << counterOffset << savesPageOne << torn << otherPagesFirst << pageSize
                            << pagesOffset << grownPages << verdict;
    };
    // A counter equal to the file's, or one below it, ties the journal to this file.
    row("page 1 saved with the file's counter", 0, true, false, 0, 0, 0, Verdict::LeftToTheEngine);
    row("page 1 saved with the counter before the file's", -1, true, false, 0, 0, 0,
        Verdict::LeftToTheEngine);
    // Seven above the file's counter cannot lead to this file, wherever page 1 stands among the
    // records.
    row("page 1 saved with another counter", 7, true, false, 0, 0, 0, Verdict::SetAside);
    row("page 1 saved after other pages, with another counter", 7, true, false, 3, 0, 0,
        Verdict::SetAside);
    // With a matching page 1, a different page size alone does not set the journal aside.
    row("page 1 saved with the file's counter, another page size", 0, true, false, 0, 8192, 0,
        Verdict::LeftToTheEngine);
    row("no page 1, the file's page size and pages", 0, false, false, 2, 0, 0,
        Verdict::LeftToTheEngine);
    // Pages added to the file since the start do not count against the journal; the header's own
    // count stays at the original.
    row("no page 1, the file grown since the start", 0, false, false, 2, 0, 0,
        Verdict::LeftToTheEngine, 3);
    // pagesOffset -2 makes the journal's original count two below the file header's count, which
    // is then higher than at the start.
    row("no page 1, the file's header counting more pages than at the start", 0, false, false, 2, 0,
        -2, Verdict::SetAside);
    row("no page 1, another page size", 0, false, false, 2, 8192, 0, Verdict::SetAside);
    row("no page 1, fewer pages in the file than at the start", 0, false, false, 2, 0, 5,
        Verdict::SetAside);
    // A torn page 1 is not used as evidence, and the expected verdict leaves the journal even
    // though the file is now smaller.
    row("page 1 torn, fewer pages in the file than at the start", 7, true, true, 0, 0, 5,
        Verdict::LeftToTheEngine);
    // A journal with only a header is judged by the page size and the page counts alone.
    row("only a header, the file's pages", 0, false, false, 0, 0, 0, Verdict::LeftToTheEngine);
    row("only a header, fewer pages in the file than at the start", 0, false, false, 0, 0, 3,
        Verdict::SetAside);
}

void JournalRulesTest::journalsBesideACatalogue() {
    QFETCH(int, counterOffset);
    QFETCH(bool, savesPageOne);
    QFETCH(bool, pageOneTorn);
    QFETCH(int, otherPagesFirst);
    QFETCH(int, pageSize);
    QFETCH(int, pagesOffset);
    QFETCH(int, grownPages);
    QFETCH(Verdict, verdict);
    quarrow::test::TemporaryCurrentFolder folder;
    const QString path = EnginePathOf(folder.filePath(QStringLiteral("vek.mdb")));
    CatalogueTable table{quarrow::test::DriverCatalogueColumns(), {}};
    // Rows give the catalogue bulk. A record copied from page 2 onward takes whatever the file
    // holds there, and content.mid yields fewer bytes, left zero in the record, if the file is
    // shorter.
    for (int r = 0; r < 200; ++r) {
        table.rows.append({QStringLiteral("GeForce %1").arg(r), QStringLiteral("Видеокарта"),
                           QStringLiteral("Windows XP"), QStringLiteral("1 МБ"),
                           QStringLiteral("1.0"), QString(), QString(), QStringLiteral("1")});
    }
    WriteDriverCatalogue(path, QStringLiteral("kavrel"), table);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray original = file.readAll();
    // Reading four bytes at 14 and masking keeps bytes 16 and 17, the page size as two big-endian
    // bytes.
    const std::uint32_t filePageSize = get32(original, 14) & 0xffff;
    const std::uint32_t journalPageSize = pageSize != 0 ? std::uint32_t(pageSize) : filePageSize;
    // The page count is taken from the file's length. The next check asserts that the header's
    // count at offset 28 agrees, so pagesOffset is measured against both.
    const std::uint32_t filePages = std::uint32_t(original.size()) / filePageSize;
    QCOMPARE(get32(original, 28), filePages);
    // Pages a transaction adds leave the header's count as it was.
    file.write(QByteArray(grownPages * qsizetype(filePageSize), '\0'));
    file.close();
    // The bytes the catalogue must still hold at the end: neither the check nor the setting aside
    // may touch the file itself.
    const QByteArray content = original + QByteArray(grownPages * qsizetype(filePageSize), '\0');

    QList<Record> records;
    for (int k = 0; k < otherPagesFirst; ++k) {
        // Record k saves page k + 2, which starts (k + 1) * filePageSize bytes in, copied at the
        // journal's page size.
        records.append(
            {std::uint32_t(k + 2), content.mid((k + 1) * filePageSize, journalPageSize)});
    }
    if (savesPageOne) {
        QByteArray pageOne = content.left(journalPageSize);
        // The saved change counter at offset 24 is shifted. An offset of -1 wraps through uint32
        // and gives one less than the file's counter.
        put32(pageOne, 24, get32(content, 24) + std::uint32_t(counterOffset));
        records.append({1, pageOne, pageOneTorn});
    }
    // pagesOffset 5, for example, claims the file had five more pages at the start than it has
    // now.
    const QByteArray journal =
        journalOf(filePages + std::uint32_t(pagesOffset), journalPageSize, records);
    const QString journalPath = JournalPathOf(path);
    QFile out(journalPath);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(journal) == journal.size());
    out.close();

    // The verdict is asked first, then acted on. Both must agree with the row.
    const HotJournal found = HotJournalBeside(path);
    const QString notice = SetAsideStaleJournal(path);
    if (verdict == Verdict::SetAside) {
        QCOMPARE(found, HotJournal::OfAnotherFile);
        QVERIFY2(notice.contains(QStringLiteral("was set aside")), qPrintable(notice));
        // Setting aside moves the journal off its path; a journal left alone stays beside the file
        // with no notice.
        QVERIFY(!QFileInfo::exists(journalPath));
    } else {
        QCOMPARE(found, HotJournal::OfThisFile);
        QCOMPARE(notice, QString());
        QVERIFY(QFileInfo::exists(journalPath));
    }
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    // Whatever the verdict, the catalogue's bytes are unchanged.
    QCOMPARE(again.readAll(), content);
}

// A journal whose start is not the engine's header is neither judged nor moved.
void JournalRulesTest::journalWithoutTheEnginesHeaderIsLeft() {
    quarrow::test::TemporaryCurrentFolder folder;
    const QString path = EnginePathOf(folder.filePath(QStringLiteral("vek.mdb")));
    WriteDriverCatalogue(path, QStringLiteral("kavrel"),
                         {quarrow::test::DriverCatalogueColumns(), {}});
    QFile journal(JournalPathOf(path));
    QVERIFY(journal.open(QIODevice::WriteOnly));
    // 4096 'x' bytes fill where the header would be, so hasHeader is false.
    journal.write(QByteArray(4096, 'x'));
    journal.close();
    QVERIFY(!RollbackJournal(JournalPathOf(path)).hasHeader());
    QCOMPARE(SetAsideStaleJournal(path), QString());
    QVERIFY(QFileInfo::exists(JournalPathOf(path)));
}

QTEST_GUILESS_MAIN(JournalRulesTest)
#include "tst_journal_rules.moc"
