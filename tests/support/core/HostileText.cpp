/*
 * Supplies fixed lists of awkward strings, and a mixer that builds random typed text from them,
 * for tests that feed text to searches. It also supplies two helpers that work on a catalogue file
 * by its path. HostileText draws every choice from the caller's generator, so a seeded generator
 * gives the same texts again. None of these functions keeps state apart from the two lists, which
 * are built once.
 */
#include "HostileText.h"

#include <sqlite3.h>
#include <QChar>
#include <QCryptographicHash>
#include <QFile>

namespace quarrow::test {

const QStringList& HostileNames() {
    // The function-local static is built on the first call and then shared by reference.
    // HostileText indexes it by size, so reordering or adding entries changes which texts a given
    // seed yields. The last two entries are an empty QString and a null one, which differ only in
    // isNull.
    static const QStringList names{
        QStringLiteral("NVIDIA GeForce 7300 GT"),
        QStringLiteral("geforce 7300 gt (ноутбук)"),
        QStringLiteral("O'Brien's \"Turbo\" Card"),
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("'; DROP TABLE table_1; --"),
        QStringLiteral("/* comment */ driver"),
        QStringLiteral("100% compatible_driver"),
        QStringLiteral("ВИДЕОКАРТА Радеон"),
        QStringLiteral("видеокарта радеон"),
        QStringLiteral("Ёлка и Елка"),
        QStringLiteral("tab\there"),
        QStringLiteral("no\u00a0break space"),
        QStringLiteral("\u200fright-to-left \u202emark"),
        QStringLiteral("emoji \U0001F600 driver"),
        QStringLiteral("semi;colon;separated"),
        QStringLiteral("back\\slash"),
        QStringLiteral(""),
        QString(),
    };
    return names;
}

const QStringList& HostilePieces() {
    static const QStringList pieces{
        QStringLiteral("'"),
        QStringLiteral("''"),
        QStringLiteral("\""),
        QStringLiteral(";"),
        QStringLiteral("--"),
        QStringLiteral("/*"),
        QStringLiteral("*/"),
        QStringLiteral("%"),
        QStringLiteral("_"),
        QStringLiteral("\\"),
        QString(QChar(0)),
        QStringLiteral("\x01"),
        QStringLiteral("\x1f"),
        QStringLiteral("\t"),
        QStringLiteral("\r\n"),
        QStringLiteral(" "),
        QStringLiteral("DROP TABLE table_1"),
        QStringLiteral(" OR 1=1"),
        QStringLiteral("' OR '1'='1"),
        QStringLiteral("\u200f"),
        QStringLiteral("\u202e"),
        QString(QChar(0xD800)),
        QString(QChar(0xDC00)),
        QStringLiteral("\u00a0"),
        QStringLiteral("в"),
        QStringLiteral("Д"),
        QStringLiteral("ё"),
        QStringLiteral("Ё"),
        QStringLiteral("gt"),
        QStringLiteral("7300"),
        QStringLiteral("\U0001F600"),
        QStringLiteral("secret"),
        QStringLiteral("?1"),
        QStringLiteral("\"table_1_trigram\""),
        QStringLiteral("MATCH"),
        QStringLiteral("*"),
    };
    return pieces;
}

QString HostileText(QRandomGenerator& random) {
    const QStringList& names = HostileNames();
    const QStringList& pieces = HostilePieces();
    QString text;
    // One time in three the text starts from a slice of a name; otherwise it is made of pieces
    // alone.
    if (random.bounded(3) == 0) {
        const QString& name = names[random.bounded(int(names.size()))];
        // Empty and null names start at 0, which keeps the bound passed to bounded above zero. mid
        // stops at the end of the name: for "tab\there" (8 characters), from 6 with length 8 gives
        // "re".
        const int from = name.isEmpty() ? 0 : random.bounded(int(name.size()));
        text = name.mid(from, 1 + random.bounded(8));
    }
    // Zero to five pieces are added, each at a random end, so they wrap around the slice. With no
    // slice and a count of 0 the result is empty.
    const int count = random.bounded(6);
    for (int k = 0; k < count; ++k) {
        const QString& piece = pieces[random.bounded(int(pieces.size()))];
        if (random.bounded(2) == 0) {
            text.prepend(piece);
        } else {
            text.append(piece);
        }
    }
    return text;
}

void AddForeignTable(const QString& path) {
    sqlite3* db = nullptr;
    // The table is written through SQLite directly, not through the program's connection classes,
    // so it sits beside the catalogue's own tables.
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "CREATE TABLE secrets(value TEXT); INSERT INTO secrets VALUES('secret');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

QByteArray FileChecksum(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array. That never equals a 32-byte digest, but
    // two unreadable files compare equal.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

}  // namespace quarrow::test
