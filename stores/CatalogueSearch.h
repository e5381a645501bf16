#pragma once

#include <QString>

namespace quarrow {

class Connection;
class Query;

// A catalogue table as the windows search it: the rows whose `column`
// contains the typed text, and their count under the alias `countAlias`.
struct SearchedColumn {
    QString table;
    QString column;
    QString countAlias;
};

// The search sequence: opens the connection, or has an open one check its
// file (Connection::open), which is the one look at the file a search takes;
// replaces the result query's statement with the search and opens it, and
// gives the counter query the statement that counts the same rows. Returns
// the count, which is the number of rows the result holds: the counter's
// statement would compare every value a second time, so it is not run.
//
// The typed text is bound as the LIKE pattern "%text%": "%" and "_" in it
// stay wildcards, anything else (an apostrophe included) is searched for as
// typed. Where the table has a trigram index over the column, the statements
// also require the index's candidates, which spares reading the other rows;
// the LIKE comparison stays, so the rows found are the same. Where it has
// none, or the text is too short for it, the result reads only the matching
// rows' ids, and each row's values when it is shown.
qint64 RunCatalogueSearch(Connection& connection, Query& results, Query& counter,
                          const SearchedColumn& searched, const QString& text);

}  // namespace quarrow
