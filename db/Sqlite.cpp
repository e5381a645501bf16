/*
 * Wraps the SQLite C interface so that failures surface as EOleException carrying a message for
 * the user. EngineMessage chooses that message from the connection's last error, the interrupt
 * case and the state of the catalogue's file. Statement owns one prepared statement, binds values
 * by copy and finalizes it when it goes. Transaction holds a BEGIN IMMEDIATE until commit() and
 * rolls back otherwise. Every failure path reads the message before anything resets the
 * connection's error state.
 */
#include "Sqlite.h"

#include "CatalogueFile.h"
#include "core/Exception.h"

namespace quarrow {

QString EngineMessage(sqlite3* db) {
    // Only the bound of work on every connection interrupts a statement.
    if (sqlite3_errcode(db) == SQLITE_INTERRUPT) {
        return QStringLiteral(
            "The statement was stopped: it took far more work than reading any catalogue needs, "
            "so the file cannot be what it seems.");
    }
    // sqlite3_db_filename gives an empty name for a memory or temporary database, so such
    // databases fall through to the engine's own message.
    const char* file = db != nullptr ? sqlite3_db_filename(db, "main") : nullptr;
    if (file != nullptr && *file != 0) {
        const QString path = QString::fromUtf8(file);
        const int code = sqlite3_extended_errcode(db);
        // A journal needs rolling back but the file is read-only; the message names the journal
        // path that JournalPathOf gives.
        if (code == SQLITE_READONLY_ROLLBACK) {
            return QStringLiteral(
                       "The catalogue '%1' cannot be read: a change to it was left unfinished, and "
                       "the engine restores it from '%2' only with write access to the catalogue "
                       "and its folder.")
                .arg(path, JournalPathOf(path));
        }
        // The file layer refuses a journal or log that is not a regular file.
        if ((code & 0xff) == SQLITE_CANTOPEN) {
            // When RequireOrdinaryCompanions throws, its refusal becomes the message; when it
            // returns, the engine's own message is used.
            try {
                RequireOrdinaryCompanions(path);
            } catch (const EOleException& refusal) {
                return refusal.message();
            }
        }
    }
    return QString::fromUtf8(sqlite3_errmsg(db));
}

void ThrowEngineError(sqlite3* db) { throw EOleException(EngineMessage(db)); }

// There is no callback and no error-message out-parameter, so any rows are dropped and the message
// is read from the connection.
void Exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) ThrowEngineError(db);
}

// Example: the name a"b becomes "a""b".
QString QuoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

Statement::Statement(sqlite3* db, const QString& sql) : db_(db) {
    const QByteArray utf8 = sql.toUtf8();
    prepare(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) { prepare(sql); }

// Only the first statement in `sql` is compiled; text after it is ignored. Text with no statement,
// such as blanks or a comment, succeeds with a null handle, which the second check turns into an
// error.
void Statement::prepare(std::string_view sql) {
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
        ThrowEngineError(db_);
    }
    if (stmt_ == nullptr) {
        throw EOleException(QStringLiteral("Command text was not set for the command object."));
    }
}

// Finalizing a null handle does nothing, so a refused PrepareIfAccepted statement can still be
// destroyed.
Statement::~Statement() { sqlite3_finalize(stmt_); }

// Uses the private constructor so that a refusal returns null instead of throwing; the engine's
// message stays on the connection.
std::unique_ptr<Statement> Statement::PrepareIfAccepted(sqlite3* db, const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    std::unique_ptr<Statement> statement(new Statement(db));
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &statement->stmt_, nullptr) !=
            SQLITE_OK ||
        statement->stmt_ == nullptr) {
        return nullptr;
    }
    return statement;
}

void Statement::bindText(int index, const QString& value) {
    const QByteArray bytes = value.toUtf8();
    bindText(index, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

void Statement::bindText(int index, std::string_view utf8) {
    // SQLITE_TRANSIENT makes the engine copy the bytes, so the temporary UTF-8 buffer may go as
    // soon as this returns. Parameter indexes start at 1.
    if (sqlite3_bind_text64(stmt_, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK) {
        ThrowEngineError(db_);
    }
}

void Statement::bindBlob(int index, const QByteArray& value) {
    if (sqlite3_bind_blob64(stmt_, index, value.constData(), sqlite3_uint64(value.size()),
                            SQLITE_TRANSIENT) != SQLITE_OK) {
        ThrowEngineError(db_);
    }
}

void Statement::bindInt64(int index, sqlite3_int64 value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) ThrowEngineError(db_);
}

void Statement::bindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) ThrowEngineError(db_);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The message must be read before reset clears it.
    const QString message = EngineMessage(db_);
    sqlite3_reset(stmt_);
    throw EOleException(message);
}

Statement::Outcome Statement::tryStep() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return Outcome::Row;
    if (rc == SQLITE_DONE) return Outcome::Done;
    return Outcome::Failed;
}

void Statement::reset() { sqlite3_reset(stmt_); }

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

std::string_view Statement::utf8(int column) const {
    // sqlite3_column_bytes is called after sqlite3_column_text, so it counts the UTF-8 bytes. A
    // NULL value gives an empty view, and the view lasts only until the next step, reset or
    // finalize.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return bytes != nullptr ? std::string_view(bytes, static_cast<std::size_t>(size))
                            : std::string_view();
}

QString Statement::text(int column) const {
    const std::string_view bytes = utf8(column);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

QByteArray Statement::blob(int column) const {
    // A NULL or empty blob gives an empty array.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return QByteArray(bytes, sqlite3_column_bytes(stmt_, column));
}

// A NULL value reads as 0.
sqlite3_int64 Statement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }

// IMMEDIATE takes the write lock at once, so a busy file fails here rather than partway through
// the changes.
Transaction::Transaction(sqlite3* db) : db_(db) { Exec(db, "BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    // Errors from the rollback are ignored, because a destructor must not throw.
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    Exec(db_, "COMMIT");
    // done_ is set only after COMMIT succeeds, so a failed commit still rolls back in the
    // destructor.
    done_ = true;
}

}  // namespace quarrow
