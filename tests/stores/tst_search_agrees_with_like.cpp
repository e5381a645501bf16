#include "CatalogueWriter.h"
#include "HostileText.h"
#include "ReferenceLike.h"
#include "SampleCatalogue.h"
#include "SearchConnection.h"
#include "TestSupport.h"
#include "db/Like.h"
#include "stores/DriverCatalogue.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>
#include <memory>

using namespace quarrow;
using namespace quarrow::test;

// The driver search finds exactly the rows that a plain LIKE '%text%' over
// Наименование finds: every one of them, whole, in table order, and counts
// them; on a table with its trigram index and on a plain one alike. Three
// sources of rows and texts feed it: a named table of realistic rows, random
// patterns over names of unusual letters, and hostile pieces.

namespace {

// The same rows written twice into the current folder, with the trigram
// index and without, each searched through a connection of its own as the
// main window searches. The indexed one can be the main window's own
// vek.mdb, with the catalogue's password, opened by the main window's
// connection string.
class CataloguePair {
public:
    enum class Indexed { OwnFile, AsMainCatalogue };

    CataloguePair(const QString& name, const QStringList& columns, const RowSource& rows,
                  Indexed indexed = Indexed::OwnFile) {
        const bool main = indexed == Indexed::AsMainCatalogue;
        files_ = {main ? QStringLiteral("vek.mdb") : name + QStringLiteral("-indexed.mdb"),
                  name + QStringLiteral("-plain.mdb")};
        const RowSource keep = [this, &rows](const RowSink& insert) {
            rows([this, &insert](const QStringList& row) {
                rows_.append(row);
                insert(row);
            });
        };
        WriteDriverCatalogue(files_[0], main ? QStringLiteral("kavrel") : QString(), columns, keep);
        const QList<QStringList> written = rows_;
        WriteDriverCatalogue(
            files_[1], {}, columns,
            [&written](const RowSink& insert) {
                for (const QStringList& row : written) insert(row);
            },
            DriverTableLayout::Plain);
        for (const QStringList& row : rows_)
            names_.append(row[0].isNull() ? QByteArray() : row[0].toUtf8());
        const QString prefix = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=");
        indexed_ = std::make_unique<SearchConnection>(main ? MainCatalogueConnectionString()
                                                           : prefix + files_[0]);
        plain_ = std::make_unique<SearchConnection>(prefix + files_[1]);
    }

    // The two files, in the current folder; no connection has opened them
    // before the first search.
    const QStringList& files() const { return files_; }

    // Empty when both catalogues find what the reference finds; else what
    // differs. `found` is the number of rows the reference takes.
    QString disagreement(const QString& text, qsizetype* found = nullptr) {
        const QStringList expected = referenceRows(text);
        if (found != nullptr) *found = expected.size();
        for (auto [layout, catalogue] :
             {std::pair{"indexed", indexed_.get()}, std::pair{"plain", plain_.get()}}) {
            const qint64 count = catalogue->searchDrivers(text);
            const QStringList rows = shownRows(catalogue->results);
            if (rows != expected || count != expected.size()) {
                return QStringLiteral(
                           "%1 table, text %2: %3 rows found and %4 counted, %5 expected")
                    .arg(QString::fromLatin1(layout),
                         QString::fromLatin1(text.left(200).toUtf8().toPercentEncoding()))
                    .arg(rows.size())
                    .arg(count)
                    .arg(expected.size());
            }
        }
        return {};
    }

    // Closes both connections, so that the files can be compared whole.
    void close() {
        indexed_.reset();
        plain_.reset();
    }

private:
    QStringList referenceRows(const QString& text) const {
        const QByteArray pattern = (u'%' + text + u'%').toUtf8();
        const std::string_view p(pattern.constData(), std::size_t(pattern.size()));
        QStringList rows;
        for (qsizetype r = 0; r < rows_.size(); ++r) {
            if (rows_[r][0].isNull()) continue;
            const QByteArray& name = names_[r];
            if (ReferenceLike(p, std::string_view(name.constData(), std::size_t(name.size())), 0)) {
                rows.append(rows_[r].join(u'|'));
            }
        }
        return rows;
    }

    static QStringList shownRows(const Query& results) {
        QStringList rows;
        for (int r = 0; r < results.rowCount(); ++r) {
            QStringList values;
            for (int c = 0; c < results.fieldNames().size(); ++c)
                values.append(results.value(r, c));
            rows.append(values.join(u'|'));
        }
        return rows;
    }

    QStringList files_;
    QList<QStringList> rows_;  // in table order
    QList<QByteArray> names_;  // their Наименование in UTF-8, as the engine gets it
    std::unique_ptr<SearchConnection> indexed_;
    std::unique_ptr<SearchConnection> plain_;
};

// Names that the sample, taken from pci.ids, does not have: Cyrillic in both
// letter cases, and ё beside е.
const char16_t* const kCyrillicNames[] = {
    u"Драйвер видеокарты NVIDIA GeForce 7300 GT",
    u"ДРАЙВЕР ЗВУКОВОЙ КАРТЫ Realtek",
    u"Ёмкий пакет драйверов",
    u"ёмкость и Емкость",
    u"Сетевая карта D-Link DGE-528T",
    u"Утилита для ТВ-тюнера AVerMedia",
};

// Letters whose case folding is unusual sit beside everyday Cyrillic and
// Latin text: the long s, Kelvin and Angstrom signs, final sigma, capital
// sharp s, dotted and dotless i, Georgian, Cherokee, Deseret, Osage, Adlam,
// fullwidth letters and a combining accent.
const char32_t kAlphabet[] = {
    U'а',    U'б',    U'в',    U'е',   U'ё',   U'ж',   U'я',   U'А',   U'Б',    U'В',    U'Е',
    U'Ё',    U'Ж',    U'Я',    U'a',   U'b',   U'e',   U'k',   U's',   U'A',    U'B',    U'E',
    U'K',    U'S',    U'0',    U'7',   U'3',   U' ',   U'-',   U'.',   U'\'',   U'(',    U'ſ',
    0x212A,  0x212B,  U'å',    U'Å',   U'ς',   U'σ',   U'Σ',   0x1E9E, U'ß',    0x0130,  0x0131,
    U'i',    U'I',    0x10A0,  0x2D00, 0x10D0, 0x1C90, 0x13A0, 0xAB70, 0x10400, 0x10428, 0x104B0,
    0x104D8, 0x1E900, 0x1E922, 0xFF21, 0xFF41, 0x0301};

QString randomText(QRandomGenerator& random, int maxLength) {
    QString text;
    const int length = random.bounded(maxLength + 1);
    for (int k = 0; k < length; ++k) {
        const char32_t c = kAlphabet[random.bounded(int(std::size(kAlphabet)))];
        text += QString::fromUcs4(&c, 1);
    }
    return text;
}

// A pattern made from a piece of a stored name with its letter case changed,
// "_" standing for some characters, or a random text.
QString randomPattern(QRandomGenerator& random, const QStringList& names) {
    if (random.bounded(4) == 0) return randomText(random, 4);
    const QString& name = names[random.bounded(int(names.size()))];
    const QList<uint> ucs = name.toUcs4();
    if (ucs.isEmpty()) return {};
    const int from = random.bounded(int(ucs.size()));
    const int length = 1 + random.bounded(std::min<int>(5, int(ucs.size()) - from));
    QString pattern;
    for (int k = from; k < from + length; ++k) {
        const char32_t c = ucs[k];
        QString piece = QString::fromUcs4(&c, 1);
        switch (random.bounded(5)) {
            case 0:
                piece = piece.toUpper();
                break;
            case 1:
                piece = piece.toLower();
                break;
            case 2:
                if (random.bounded(3) == 0) piece = QStringLiteral("_");
                break;
            default:
                break;
        }
        pattern += piece;
    }
    return pattern;
}

}  // namespace

class SearchAgreesWithLikeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void referenceAgreesWithKnownCases();
    void matcherAgreesWithTheReferenceOnRepetitiveTexts();
    void namedTable_data();
    void namedTable();
    void namedTableFindsTheExampleInAnyLetterCase_data();
    void namedTableFindsTheExampleInAnyLetterCase();
    void randomPatterns();
    void hostilePieces();

private:
    TemporaryCurrentFolder folder_;
    std::unique_ptr<CataloguePair> named_;
};

void SearchAgreesWithLikeTest::initTestCase() {
    QFile ids(QStringLiteral("/usr/share/misc/pci.ids"));
    QVERIFY2(ids.open(QIODevice::ReadOnly), "the pci.ids package is needed");
    const SampleCatalogue sample(ids.readAll());
    named_ = std::make_unique<CataloguePair>(
        QStringLiteral("named"), SampleCatalogue::columns(),
        [&sample](const RowSink& insert) {
            sample.generate(20000, 3, insert);
            for (const char16_t* name : kCyrillicNames) {
                insert({QString::fromUtf16(name), QStringLiteral("Другое"),
                        QStringLiteral("Windows 7"), QStringLiteral("1,0 МБ"),
                        QStringLiteral("1.0.0.1"), QStringLiteral("www.example.com"), QString(),
                        SampleCatalogue::version()});
            }
        },
        CataloguePair::Indexed::AsMainCatalogue);
}

// The reference itself, on cases whose answer is known.
void SearchAgreesWithLikeTest::referenceAgreesWithKnownCases() {
    QVERIFY(ReferenceLike(QStringLiteral("%7300 gt%"), QStringLiteral("GeForce 7300 GT")));
    QVERIFY(ReferenceLike(QStringLiteral("%видео%"), QStringLiteral("ВИДЕОКАРТА")));
    QVERIFY(!ReferenceLike(QStringLiteral("%ё%"), QStringLiteral("Е")));
    QVERIFY(ReferenceLike(QStringLiteral("a_c"), QStringLiteral("aжc")));
    QVERIFY(!ReferenceLike(QStringLiteral("a_c"), QStringLiteral("ac")));
    QVERIFY(ReferenceLike(QStringLiteral("%'%"), QStringLiteral("O'Brien")));
    QVERIFY(ReferenceLike(QStringLiteral("%%"), QString()));
}

// The program's matcher alone, where it is most apt to go wrong: texts of
// few letters make a long part begin at many places, so that the search for
// it goes over to the linear one within each text.
void SearchAgreesWithLikeTest::matcherAgreesWithTheReferenceOnRepetitiveTexts() {
    const QStringList letters{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("A"),
                              QStringLiteral("B"), QStringLiteral("а"), QStringLiteral("б"),
                              QStringLiteral("Б"), QStringLiteral("c")};
    QRandomGenerator random(20);
    const auto run = [&random, &letters](int length, int kinds) {
        QString text;
        for (int k = 0; k < length; ++k) text += letters[random.bounded(kinds)];
        return text;
    };
    int matched = 0;
    for (int round = 0; round < 20'000; ++round) {
        // Latin only in half the rounds: such patterns compare bytes.
        const int kinds = round % 2 == 0 ? 4 : int(letters.size());
        const QString text = run(50 + random.bounded(350), kinds);
        QString pattern = random.bounded(4) == 0 ? QString() : QStringLiteral("%");
        const int parts = 1 + random.bounded(3);
        for (int part = 0; part < parts; ++part) {
            QString piece = random.bounded(2) == 0 ? text.mid(random.bounded(text.size()), 40)
                                                   : run(1 + random.bounded(40), kinds);
            if (random.bounded(10) == 0) piece[random.bounded(piece.size())] = u'_';
            pattern += piece;
            if (part + 1 < parts || random.bounded(4) != 0) pattern += u'%';
        }
        const QByteArray p = pattern.toUtf8();
        const QByteArray t = text.toUtf8();
        const bool expected = ReferenceLike(pattern, text);
        const bool actual = LikePattern(std::string_view(p.constData(), std::size_t(p.size())))
                                .matches(std::string_view(t.constData(), std::size_t(t.size())));
        if (actual != expected) {
            QFAIL(qPrintable(QStringLiteral("'%1' LIKE '%2': %3").arg(text, pattern).arg(actual)));
        }
        if (expected) ++matched;
    }
    QVERIFY2(matched > 2'000, qPrintable(QString::number(matched)));
}

// Texts that the index narrows and those it cannot, on 20,000 rows of the
// sample taken from pci.ids and a few Cyrillic names.
void SearchAgreesWithLikeTest::namedTable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("findsSome");
    QTest::newRow("the example") << QStringLiteral("7300 GT") << true;
    QTest::newRow("everything") << QString() << true;
    QTest::newRow("two letters, below the index's trigrams") << QStringLiteral("gt") << true;
    QTest::newRow("word in another case") << QStringLiteral("RADEON hd") << true;
    QTest::newRow("percent inside") << QStringLiteral("GeForce%GT") << true;
    QTest::newRow("underscore") << QStringLiteral("73_0") << true;
    QTest::newRow("no match") << QStringLiteral("no such driver anywhere") << false;
    QTest::newRow("Cyrillic lower case") << QStringLiteral("драйвер") << true;
    QTest::newRow("Cyrillic upper case") << QStringLiteral("ЗВУКОВОЙ карты") << true;
    QTest::newRow("ё is its own letter") << QStringLiteral("ёмк") << true;
    QTest::newRow("Cyrillic and Latin") << QStringLiteral("карта d-link") << true;
    QTest::newRow("apostrophe") << QStringLiteral("O'Neil") << false;
}

void SearchAgreesWithLikeTest::namedTable() {
    QFETCH(QString, text);
    QFETCH(bool, findsSome);
    qsizetype found = 0;
    const QString disagreement = named_->disagreement(text, &found);
    QVERIFY2(disagreement.isEmpty(), qPrintable(disagreement));
    QCOMPARE(found > 0, findsSome);
}

void SearchAgreesWithLikeTest::namedTableFindsTheExampleInAnyLetterCase_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("as the hint writes it") << QStringLiteral("7300 GT");
    QTest::newRow("lower case") << QStringLiteral("7300 gt");
    QTest::newRow("mixed case") << QStringLiteral("gEfOrCe 7300 Gt");
}

// Every way of writing the search box's example finds the same rows: the
// sample's 7300 GT rows all say "GeForce 7300 GT", and one Cyrillic row says
// it too.
void SearchAgreesWithLikeTest::namedTableFindsTheExampleInAnyLetterCase() {
    QFETCH(QString, text);
    qsizetype found = 0;
    qsizetype exact = 0;
    QString disagreement = named_->disagreement(text, &found);
    QVERIFY2(disagreement.isEmpty(), qPrintable(disagreement));
    disagreement = named_->disagreement(QStringLiteral("GeForce 7300 GT"), &exact);
    QVERIFY2(disagreement.isEmpty(), qPrintable(disagreement));
    QVERIFY(exact >= 20);
    QCOMPARE(found, exact);
}

// Random patterns, many of them pieces of the names with their case changed,
// over 3,000 names of letters whose case folding is unusual.
void SearchAgreesWithLikeTest::randomPatterns() {
    QRandomGenerator random(20261210);
    QStringList names;
    for (int k = 0; k < 3000; ++k) names.append(randomText(random, 14));
    CataloguePair catalogues(QStringLiteral("random"),
                             {QStringLiteral("Наименование"), QStringLiteral("id")},
                             [&names](const RowSink& insert) {
                                 for (int k = 0; k < names.size(); ++k) {
                                     insert({names[k], QString::number(k)});
                                 }
                             });
    int withMatches = 0;
    for (int k = 0; k < 1500; ++k) {
        const QString pattern = randomPattern(random, names);
        qsizetype found = 0;
        const QString disagreement = catalogues.disagreement(pattern, &found);
        if (!disagreement.isEmpty()) {
            QFAIL(qPrintable(
                disagreement +
                QStringLiteral(" (first character %1)").arg(pattern.toUcs4().value(0), 0, 16)));
        }
        if (found > 0) ++withMatches;
    }
    // The comparison means something only if many patterns find rows.
    QVERIFY(withMatches > 1000);
}

// Hostile texts reach no statement: each finds its rows literally, and the
// files stay as they were, beside another program's table.
void SearchAgreesWithLikeTest::hostilePieces() {
    const QStringList& names = HostileNames();
    CataloguePair catalogues(
        QStringLiteral("hostile"), DriverCatalogueColumns(), [&names](const RowSink& insert) {
            for (const QString& name : names) {
                insert({name, QStringLiteral("Видеокарта"), QStringLiteral("XP"),
                        QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("a"),
                        QStringLiteral("http://a"), QStringLiteral("1")});
            }
        });
    QList<QByteArray> before;
    for (const QString& file : catalogues.files()) {
        AddForeignTable(file);
        before.append(FileChecksum(file));
    }

    QRandomGenerator random(7);
    QStringList texts;
    // The windows' own pass (tst_hostile_search) types 100,000 of them.
    while (texts.size() < 5000) texts.append(HostileText(random));
    // Pasted pages of text, a megabyte each.
    for (const QString& seed :
         {QStringLiteral("'\"; --%_"), QStringLiteral("ж\u200f'"), QStringLiteral("7300 GT")}) {
        QString huge;
        while (huge.size() < (1 << 20)) huge += seed;
        texts.append(huge);
    }
    int withMatches = 0;
    for (const QString& text : texts) {
        qsizetype found = 0;
        const QString disagreement = catalogues.disagreement(text, &found);
        if (!disagreement.isEmpty()) QFAIL(qPrintable(disagreement));
        if (found > 0) ++withMatches;
    }
    QVERIFY(withMatches > texts.size() / 10);

    catalogues.close();
    for (int k = 0; k < catalogues.files().size(); ++k) {
        const QString& file = catalogues.files()[k];
        QCOMPARE(FileChecksum(file), before[k]);
        QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
    }
}

QTEST_GUILESS_MAIN(SearchAgreesWithLikeTest)
#include "tst_search_agrees_with_like.moc"
