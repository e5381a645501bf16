/*
 * Bundles a connection with the two named queries the main window's driver search needs, so a test
 * can run that search and read its count. A subclass first writes a driver catalogue into a
 * temporary current folder and then searches it.
 */
#include "SearchConnection.h"

#include "stores/DriverCatalogue.h"

namespace quarrow::test {

SearchConnection::SearchConnection(const QString& connectionString)
    : connection(connectionString),
      results(&connection, QStringLiteral("ADOQuery1")),
      counter(&connection, QStringLiteral("ADOQuery2")) {}

qint64 SearchConnection::searchDrivers(const QString& text) {
    return RunDriverSearch(connection, results, counter, text);
}

TemporaryDriverCatalogue::TemporaryDriverCatalogue(const QList<QStringList>& rows,
                                                   DriverTableLayout layout)
    : SearchConnection(MainCatalogueConnectionString()) {
    // By this point both bases are built, so the folder is current and file() points into it.
    WriteDriverCatalogue(file(), QStringLiteral("kavrel"), {DriverCatalogueColumns(), rows},
                         layout);
}

}  // namespace quarrow::test
