#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace quarrow::test {

// Names that hostile text could meet half-way: quotes, statement and comment
// marks, wildcards, control characters, mixed scripts and letter case. The
// empty name and a null one end the list.
const QStringList& HostileNames();

// Pieces of text that an attacker or a careless paste would type: quotes,
// statement and comment marks, wildcards, control characters, unpaired
// surrogates, marks that turn the writing direction, words of SQL and FTS5.
const QStringList& HostilePieces();

// A typed text: often a piece of one of HostileNames(), so that many texts
// find something, with up to five hostile pieces before and after it. May be
// empty.
QString HostileText(QRandomGenerator& random);

// Adds a table of another program's, `secrets`, to the catalogue at `path`:
// nothing typed may reach it.
void AddForeignTable(const QString& path);

// The SHA-256 of a file's content; empty when it cannot be read.
QByteArray FileChecksum(const QString& path);

}  // namespace quarrow::test
