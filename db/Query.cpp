#include "Query.h"

#include "Connection.h"
#include "Sqlite.h"
#include "core/Exception.h"

#include <QHash>
#include <QPointer>
#include <algorithm>

namespace quarrow {

Query::Query(Connection* connection, const QString& name, QObject* parent)
    : QObject(parent), connection_(connection) {
    setObjectName(name);
}

void Query::clearSql() {
    close();
    sql_.clear();
    parameters_.clear();
    table_.clear();
    condition_.clear();
}

void Query::addSql(const QString& line) { sql_.append(line); }

void Query::setSql(const QString& text, const QStringList& parameters) {
    clearSql();
    sql_.append(text);
    parameters_ = parameters;
}

void Query::setSelect(const QString& table, const QString& condition,
                      const QStringList& parameters) {
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    setSql(QStringLiteral("SELECT * FROM ") + table + where, parameters);
    table_ = table;
    condition_ = condition;
}

void Query::requireField(const QString& field, const QString& controlName) {
    requiredFields_.append({field, controlName});
}

void Query::open() {
    if (isOpen()) return;
    // Callers open the connection first, which checks the file once for
    // all the queries of a search.
    if (!connection_->isOpen()) connection_->open();
    sqlite3* db = connection_->handle();

    // A result without row ids is read-only.
    std::unique_ptr<Statement> stmt;
    if (!table_.isEmpty()) stmt = prepareWholeRowsWithIds(db);
    const bool modifiable = stmt != nullptr;
    if (!stmt) stmt = std::make_unique<Statement>(db, sqlText());
    for (int k = 0; k < parameters_.size(); ++k) stmt->bindText(k + 1, parameters_[k]);

    const int first = modifiable ? 1 : 0;
    QStringList columns;
    for (int c = first; c < stmt->columnCount(); ++c) columns.append(stmt->columnName(c));
    auto result = std::make_unique<ResultSet>(
        columns, modifiable ? rowReader(table_) : ResultSet::RowReader(), valueBudget_);
    if (modifiable) result->setReadTogether(readTogether());
    if (modifiable && rowsReadWhenShown_ && maxRows_ == 0) {
        readMatchingIds(db, *result);
    } else {
        readRows(*stmt, modifiable, *result);
    }

    for (const auto& [field, control] : requiredFields_) {
        if (!columns.contains(field, Qt::CaseInsensitive)) {
            throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(control, field));
        }
    }

    emit aboutToReset();
    result_ = std::move(result);
    modifiable_ = modifiable;
    current_ = result_->rowCount() > 0 ? 0 : -1;
    emit resultReset();
    emit currentRowChanged(current_);
}

void Query::readRows(Statement& statement, bool withIds, ResultSet& result) const {
    const int first = withIds ? 1 : 0;
    std::vector<std::string_view> values(std::size_t(result.columnCount()));
    bool keepValues = true;
    int rows = 0;
    while ((maxRows_ == 0 || rows++ < maxRows_) && statement.step()) {
        if (!keepValues) {
            result.appendRowId(statement.int64(0));
            continue;
        }
        for (int c = 0; c < result.columnCount(); ++c) {
            values[std::size_t(c)] = statement.utf8(c + first);
        }
        keepValues = result.appendRow(withIds ? statement.int64(0) : 0, values);
    }
}

void Query::readMatchingIds(sqlite3* db, ResultSet& result) const {
    const QString where = condition_.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition_;
    Statement ids(db, QStringLiteral("SELECT rowid FROM ") + QuoteIdentifier(table_) + where);
    for (int k = 0; k < parameters_.size(); ++k) ids.bindText(k + 1, parameters_[k]);
    std::vector<std::int64_t> found;
    while (ids.step()) found.push_back(ids.int64(0));
    // An index gives its rows in its own order, the table in the ids'.
    if (!std::is_sorted(found.begin(), found.end())) std::sort(found.begin(), found.end());
    result.appendRowIds(std::move(found));
}

std::unique_ptr<Statement> Query::prepareWholeRowsWithIds(sqlite3* db) const {
    const QString where = condition_.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition_;
    // The id comes in front of the table's columns, one more than a table
    // may have; a table without ids (a view, say) is refused.
    const int columnLimit = sqlite3_limit(db, SQLITE_LIMIT_COLUMN, -1);
    sqlite3_limit(db, SQLITE_LIMIT_COLUMN, columnLimit + 1);
    std::unique_ptr<Statement> stmt = Statement::PrepareIfAccepted(
        db, QStringLiteral("SELECT rowid, * FROM ") + QuoteIdentifier(table_) + where);
    sqlite3_limit(db, SQLITE_LIMIT_COLUMN, columnLimit);
    return stmt;
}

void Query::close() {
    if (!isOpen()) return;
    emit aboutToReset();
    result_.reset();
    modifiable_ = false;
    current_ = -1;
    emit resultReset();
    emit currentRowChanged(current_);
}

void Query::setCurrentRow(int row) {
    if (!isOpen() || row < 0 || row >= rowCount() || row == current_) return;
    current_ = row;
    emit currentRowChanged(current_);
}

int Query::fieldIndex(const QString& name) const {
    if (!isOpen()) return -1;
    const QStringList& columns = result_->columns();
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].compare(name, Qt::CaseInsensitive) == 0) return c;
    }
    return -1;
}

void Query::fieldNotFound(const QString& name) const {
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
}

QString Query::fieldByName(const QString& name) const {
    const int index = fieldIndex(name);
    if (index < 0) fieldNotFound(name);
    return current_ >= 0 ? result_->value(current_, index) : QString();
}

qint64 Query::fieldByNameAsInteger(const QString& name) const {
    const QString text = fieldByName(name);
    if (text.isEmpty()) return 0;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok) throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return number;
}

QString Query::field(int position) const {
    const int count = isOpen() ? result_->columnCount() : 0;
    if (position < 0 || position >= count) {
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(position));
    }
    return current_ >= 0 ? result_->value(current_, position) : QString();
}

void Query::ensureModifiable() const {
    if (!isOpen())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset")
                                 .arg(objectName()));
    if (!modifiable_)
        throw EDatabaseError(
            QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
}

namespace {

QString RowByIdSql(const QString& table) {
    return QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(QuoteIdentifier(table));
}

// The statement that reads a row by id, prepared on the file the connection
// has open now: once the connection has opened its file afresh (replaced
// under it), rows are read from the new file. The old statement keeps the
// old engine connection alive until it is dropped, so that connection's
// address cannot be taken by the new one before the comparison has seen
// the change. A result may outlive its connection (windows delete their
// data components one by one); its rows then read as closed.
class RowByIdStatement {
public:
    RowByIdStatement(Connection* connection, const QString& table)
        : connection_(connection), sql_(RowByIdSql(table)) {}

    // The statement on the file the connection has open now; null when the
    // connection is gone or the engine refuses the statement.
    Statement* forCurrentFile() {
        if (connection_.isNull() || !connection_->isOpen()) return nullptr;
        sqlite3* current = connection_->handle();
        if (current != db_ || !statement_) {
            statement_ = Statement::PrepareIfAccepted(current, sql_);
            db_ = current;
        }
        return statement_.get();
    }

private:
    QPointer<Connection> connection_;
    QString sql_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statement> statement_;
};

}  // namespace

ResultSet::RowReader Query::rowReader(const QString& table) const {
    auto statement = std::make_shared<RowByIdStatement>(connection_, table);
    return [statement](std::int64_t rowid, const ResultSet::TakeRow& take) {
        // Shown rows must not fail; an unreadable row reads as empty.
        Statement* read = statement->forCurrentFile();
        if (read == nullptr) return false;
        // Not left running: that would keep other writers out of the file.
        struct ResetAfter {
            Statement& statement;
            ~ResetAfter() { statement.reset(); }
        } resetAfter{*read};
        read->reset();
        read->bindInt64(1, rowid);
        if (read->tryStep() != Statement::Outcome::Row) return false;
        ResultSet::RowValues values;
        values.reserve(std::size_t(read->columnCount()));
        for (int c = 0; c < read->columnCount(); ++c) values.push_back(read->utf8(c));
        take(values);
        return true;
    };
}

ResultSet::ReadTogether Query::readTogether() const {
    return [connection = QPointer<Connection>(connection_)]() -> std::shared_ptr<void> {
        if (connection.isNull() || !connection->isOpen()) return nullptr;
        sqlite3* db = connection->handle();
        // Each row read on its own is a read of the file of its own: the
        // engine takes its lock, looks for a journal and reads the file's
        // change counter, for every row. Within one transaction it does that
        // once for the rows read back together, and lets go of the file when
        // they are read.
        if (sqlite3_get_autocommit(db) == 0 ||
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            return nullptr;
        }
        return std::shared_ptr<void>(db, [](void* handle) {
            auto* db = static_cast<sqlite3*>(handle);
            if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
        });
    };
}

std::vector<std::string> Query::readRow(std::int64_t rowid) const {
    std::vector<std::string> row;
    rowReader(table_)(rowid, [&row](const ResultSet::RowValues& values) {
        row.assign(values.begin(), values.end());
    });
    return row;
}

namespace {

[[noreturn]] void rowNotLocated() {
    throw EOleException(
        QStringLiteral("Row cannot be located for updating. Some values may have been changed "
                       "since it was last read."));
}

}  // namespace

std::int64_t Query::locateShownRow(int row) const {
    // The row is the one the user sees only while every value still reads as
    // shown: a row id alone may meanwhile name another row of a replaced or
    // changed file. The values are compared here, not in the statement, so
    // that no table is too wide for the engine's limit on expressions.
    const std::int64_t rowid = result_->rowid(row);
    const std::unique_ptr<Statement> read =
        Statement::PrepareIfAccepted(connection_->handle(), RowByIdSql(table_));
    // The table is no longer there.
    if (read == nullptr) rowNotLocated();
    read->bindInt64(1, rowid);
    if (!read->step()) rowNotLocated();
    // Column names compare as the engine compares them: ASCII letters in
    // either case.
    const auto nameKey = [](QString name) {
        for (QChar& ch : name) {
            if (ch >= u'A' && ch <= u'Z') ch = QChar(ch.unicode() + (u'a' - u'A'));
        }
        return name;
    };
    QHash<QString, int> fileColumns;
    for (int c = 0; c < read->columnCount(); ++c) {
        fileColumns.insert(nameKey(read->columnName(c)), c);
    }
    const QStringList& shownColumns = result_->columns();
    for (int c = 0; c < shownColumns.size(); ++c) {
        const auto at = fileColumns.constFind(nameKey(shownColumns.at(c)));
        // A column shown is no longer in the table.
        if (at == fileColumns.cend()) rowNotLocated();
        if (read->utf8(*at) != result_->utf8(row, c)) rowNotLocated();
    }
    return rowid;
}

// Every write names its conflict handling: a clause in the file's schema
// (ON CONFLICT REPLACE, say) would otherwise turn a change into the deletion
// of another row, without the trigram index's triggers.
void Query::deleteCurrent() {
    ensureModifiable();
    if (current_ < 0)
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset")
                                 .arg(objectName()));
    Connection::WriteTransaction transaction(*connection_);
    {
        Statement remove(
            connection_->handle(),
            QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(QuoteIdentifier(table_)));
        remove.bindInt64(1, locateShownRow(current_));
        remove.step();
    }
    transaction.commit();
    const int row = current_;
    emit aboutToRemoveRow(row);
    result_->removeRow(row);
    current_ = result_->rowCount() == 0 ? -1 : std::min(row, result_->rowCount() - 1);
    emit rowRemoved(row);
    emit currentRowChanged(current_);
}

void Query::updateRow(int row, const QMap<int, QString>& changes) {
    ensureModifiable();
    if (changes.isEmpty()) return;
    QStringList assignments;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        assignments.append(QuoteIdentifier(result_->columns().at(it.key())) +
                           QStringLiteral(" = ?"));
    }
    Connection::WriteTransaction transaction(*connection_);
    std::int64_t rowid = locateShownRow(row);
    {
        // RETURNING tells where a change of an INTEGER PRIMARY KEY column
        // moved the row.
        Statement update(connection_->handle(),
                         QStringLiteral("UPDATE OR ABORT %1 SET %2 WHERE rowid = ? RETURNING rowid")
                             .arg(QuoteIdentifier(table_), assignments.join(QStringLiteral(", "))));
        int index = 1;
        for (const QString& value : changes) update.bindText(index++, value);
        update.bindInt64(index, rowid);
        if (!update.step()) rowNotLocated();
        rowid = update.int64(0);
        // The statement runs to its end here, not when it is finalized: the
        // trigram index writes its tables while it ends, which the engine's
        // defensive mode allows only while a statement runs.
        while (update.step()) {
        }
    }
    const std::vector<std::string> stored = readRow(rowid);
    transaction.commit();
    result_->replaceRow(row, rowid, stored);
    emit rowChanged(row);
}

int Query::insertRow(int at, const QMap<int, QString>& values) {
    ensureModifiable();
    QStringList names;
    QStringList marks;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names.append(QuoteIdentifier(result_->columns().at(it.key())));
        marks.append(QStringLiteral("?"));
    }
    const QString text =
        names.isEmpty()
            ? QStringLiteral("INSERT OR ABORT INTO %1 DEFAULT VALUES").arg(QuoteIdentifier(table_))
            : QStringLiteral("INSERT OR ABORT INTO %1 (%2) VALUES (%3)")
                  .arg(QuoteIdentifier(table_), names.join(QStringLiteral(", ")),
                       marks.join(QStringLiteral(", ")));
    Connection::WriteTransaction transaction(*connection_);
    sqlite3* db = connection_->handle();
    {
        Statement insert(db, text);
        int index = 1;
        for (const QString& value : values) insert.bindText(index++, value);
        insert.step();
    }
    const std::int64_t rowid = sqlite3_last_insert_rowid(db);
    const std::vector<std::string> stored = readRow(rowid);
    transaction.commit();
    const int row = std::clamp(at, 0, result_->rowCount());
    emit aboutToInsertRow(row);
    result_->insertRow(row, rowid, stored);
    emit rowInserted(row);
    current_ = row;
    emit currentRowChanged(current_);
    return row;
}

}  // namespace quarrow
