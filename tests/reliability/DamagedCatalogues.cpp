/*
 * Creates catalogue files damaged in each Damage way and gives tests the tools to check how the
 * program copes. Damage to content is written, either as a new file or in place, by WriteDamaged
 * and WriteDamagedInPlace. Damage to access is held by an AccessDamage for as long as that object
 * lives, through permissions, the Linux immutable flag or a helper process that holds a lock. When
 * the test runs as root, permissions do not bind, so some cases rerun this same executable as the
 * user "nobody". Fingerprint records a folder's entries so a test can compare them before and
 * after. AnswerEveryDialogWithOk records each dialog shown and closes it, and the last helpers
 * drive the main and about windows.
 */
#include "DamagedCatalogues.h"

#include "ModalWindow.h"
#include "WindowTestSupport.h"
#include "about/TForm2.h"
#include "mainwindow/TForm1.h"

#include <sqlite3.h>
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#if defined(Q_OS_WIN)
#include <QThread>
#else
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace quarrow::test {

namespace {

// Truncates first and returns true only when every byte was written.
bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

// A symlink to a folder is removed as a link; the folder it points to is left alone.
void removeEntry(const QString& path) {
    const QFileInfo entry(path);
    if (entry.isDir() && !entry.isSymLink()) {
        QDir(path).removeRecursively();
    } else {
        QFile::remove(path);
    }
}

// A small database as some other program keeps one: sound, with no table a
// catalogue needs.
QByteArray otherProgramDatabase(const QString& scratch) {
    // Any earlier scratch file is removed so the notes table is created in a fresh database. Once
    // read back, the file is deleted, leaving only its bytes.
    QFile::remove(scratch);
    sqlite3* db = nullptr;
    sqlite3_open_v2(scratch.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT);"
                 "INSERT INTO notes(text) VALUES ('buy milk'), ('call back');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QFile file(scratch);
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.remove();
    return content;
}

QByteArray randomBytes() {
    // The fixed seed gives the same 16384 bytes on every run, filled as 4096 quint32 words.
    QRandomGenerator random(20260101);
    QByteArray bytes(16384, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()),
                     bytes.size() / qsizetype(sizeof(quint32)));
    return bytes;
}

bool setImmutable(const QString& path, bool on) {
#ifdef __linux__
    // Linux only: reads the inode flags, then sets or clears the immutable bit, which needs
    // CAP_LINUX_IMMUTABLE. On other systems the result is always false.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
#else
    Q_UNUSED(path);
    Q_UNUSED(on);
    return false;
#endif
}

// The content of a file with this damage; `good` as it is for the damages
// that concern access or the kind of entry.
QByteArray damagedContent(Damage damage, const QString& path, const QByteArray& good) {
    switch (damage) {
        case Damage::ZeroLength:
            return {};
        case Damage::RandomBytes:
            return randomBytes();
        case Damage::TruncatedCopy:
            // Keeps the first half, so a 8192-byte catalogue becomes its first 4096 bytes.
            return good.left(good.size() / 2);
        case Damage::OtherProgramFile:
            // The scratch database is built beside the target under a ".other" suffix.
            return otherProgramDatabase(path + QStringLiteral(".other"));
        case Damage::Folder:
        case Damage::Unreadable:
        case Damage::ReadOnly:
        case Damage::LockedByWriter:
            break;
    }
    // For damages to access or to the kind of entry, the good content is returned unchanged;
    // AccessDamage or WriteDamaged does the rest.
    return good;
}

}  // namespace

// Returns why the damage cannot be made here, or an empty string when it was made. On POSIX the
// entry is removed first, so a new file takes the old one's place.
QString WriteDamaged(Damage damage, const QString& path, const QByteArray& good) {
#if defined(Q_OS_WIN)
    // Windows removes no file that a program holds open: a file is written
    // over in place instead, as a copy over it does.
    if (damage == Damage::Folder || QFileInfo(path).isDir()) removeEntry(path);
    // The removal failed because the file is held open, so the entry is still there.
    if (damage == Damage::Folder && QFileInfo::exists(path)) {
        return QStringLiteral(
            "Windows removes no file that a program holds open: a window holds the catalogue, "
            "so no folder can take its place.");
    }
#else
    removeEntry(path);
#endif
    if (damage == Damage::Folder) {
        // The folder takes the catalogue's path.
        QDir().mkpath(path);
        return {};
    }
    writeFile(path, damagedContent(damage, path, good));
    return {};
}

void WriteDamagedInPlace(Damage damage, const QString& path, const QByteArray& good) {
    // Writes through the existing entry, truncating it, so a program holding the file open sees
    // the new content.
    writeFile(path, damagedContent(damage, path, good));
}

void Repair(const QString& path, const QByteArray& good) {
    // A folder left by Damage::Folder is replaced by a file; otherwise the file is rewritten in
    // place.
    if (QFileInfo(path).isDir()) removeEntry(path);
    writeFile(path, good);
}

// Maps each name directly inside the folder to "folder", "special", "unreadable" or the SHA-256
// hex of its content. Subfolders are not entered, so their content does not count.
QMap<QString, QString> Fingerprint(const QString& folder) {
    QMap<QString, QString> entries;
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isDir()) {
            entries.insert(entry.fileName(), QStringLiteral("folder"));
            continue;
        }
        if (!entry.isFile()) {  // a pipe or a device: reading it could block
            entries.insert(entry.fileName(), QStringLiteral("special"));
            continue;
        }
        QFile file(entry.filePath());
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // addData returns false when reading the file fails, so that file counts as unreadable.
        if (file.open(QIODevice::ReadOnly) && hash.addData(&file)) {
            entries.insert(entry.fileName(), QString::fromLatin1(hash.result().toHex()));
        } else {
            entries.insert(entry.fileName(), QStringLiteral("unreadable"));
        }
    }
    return entries;
}

#if defined(Q_OS_WIN)

// The read-only attribute binds every account on Windows, but Wine run by
// the superuser writes through it.
bool CanMakeReadOnlyHere(const QString&) { return FilePermissionsBind(); }

// Windows runs every case in this process.
bool NeedsUnprivilegedChild(Damage, const QString&) { return false; }

void RunCurrentRowUnprivileged() {
    QSKIP("Windows has no superuser to give up; the case ran as it is.");
}

QString WhyDamageCannotBindHere(Damage damage, const QString& folder) {
    if (damage == Damage::ReadOnly && !CanMakeReadOnlyHere(folder)) {
        return QStringLiteral(
            "The read-only attribute does not bind this process (Wine run by the superuser "
            "writes through it), so no read-only catalogue can be made here.");
    }
    return {};
}

#else

// When permissions do not bind, read-only can only come from the immutable flag. A probe file
// shows whether this process may set it, and the flag is cleared again before the probe is
// removed.
bool CanMakeReadOnlyHere(const QString& folder) {
    if (FilePermissionsBind()) return true;
    const QString probe = QDir(folder).filePath(QStringLiteral("immutable-probe"));
    writeFile(probe, QByteArrayLiteral("probe"));
    const bool can = setImmutable(probe, true);
    if (can) setImmutable(probe, false);
    QFile::remove(probe);
    return can;
}

bool NeedsUnprivilegedChild(Damage damage, const QString& folder) {
    if (FilePermissionsBind()) return false;
    // When permissions do not bind, Unreadable always needs the child process. ReadOnly needs it
    // only when the immutable flag cannot be set.
    return damage == Damage::Unreadable ||
           (damage == Damage::ReadOnly && !CanMakeReadOnlyHere(folder));
}

void RunCurrentRowUnprivileged() {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        QSKIP("Running as root and there is no user \"nobody\" to run this case as.");
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child does not start in the parent's working folder or use root's home and runtime
    // folders.
    child.setWorkingDirectory(QDir::rootPath());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QDir::tempPath());
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(environment);
    // This runs in the child between fork and exec. Supplementary groups and the gid must be
    // dropped before setuid, since after setuid the process may no longer change them.
    child.setChildProcessModifier([uid, gid] {
        // The exit code tells the parent that root could not be given up.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) _exit(77);
    });
    // QTest runs only the row named as "function:tag", so function f with tag t gives "f:t".
    const QString row =
        QStringLiteral("%1:%2").arg(QString::fromLatin1(QTest::currentTestFunction()),
                                    QString::fromUtf8(QTest::currentDataTag()));
    child.start(QCoreApplication::applicationFilePath(), {row});
    if (!child.waitForStarted()) {
        QSKIP(qPrintable(QStringLiteral("Running as root; this case needs a process that is not "
                                        "root, and none could be started: %1")
                             .arg(child.errorString())));
    }
    // The child gets up to 300000 ms, five minutes, before it is killed and the case fails with
    // its output.
    if (!child.waitForFinished(300000)) {
        child.kill();
        child.waitForFinished();
        QFAIL(qPrintable(QStringLiteral("as the user \"nobody\", did not finish:\n") +
                         QString::fromLocal8Bit(child.readAll())));
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 77) {
        QSKIP(
            "Running as root; this case needs a process that is not root, and root could not "
            "be given up.");
    }
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(QStringLiteral("as the user \"nobody\":\n") + output));
    // A skip inside the child becomes a skip here, with the child's output as the reason.
    if (output.contains(QStringLiteral("SKIP   :"))) QSKIP(qPrintable(output));
    qInfo("ran as the user \"nobody\", since root reads and writes what permissions forbid");
}

QString WhyDamageCannotBindHere(Damage, const QString&) {
    // What permissions cannot forbid root is tried as the user "nobody"
    // (NeedsUnprivilegedChild).
    return {};
}

#endif

// The helper is asked to "lock" or "deny", and its first line reports the result. "locked" or
// "held" means success, "in use" sets inUse_, and any other answer becomes error_ together with
// the helper's standard error; "in use" sets error_ too.
WriteLockHolder::WriteLockHolder(const QString& file, Hold hold) {
    process_.start(
        QStringLiteral(RELIABILITY_HELPER),
        {hold == Hold::WriteLock ? QStringLiteral("lock") : QStringLiteral("deny"), file});
    QByteArray output;
    while (!output.contains('\n') && process_.waitForReadyRead(30000)) {
        output += process_.readAllStandardOutput();
    }
    // Windows ends the helper's lines with CR LF.
    inUse_ = output.trimmed() == "in use";
    if (output.trimmed() != "locked" && output.trimmed() != "held") {
        error_ = QStringLiteral("the lock holder says: ") + QString::fromUtf8(output) +
                 QString::fromUtf8(process_.readAllStandardError());
    }
}

WriteLockHolder::~WriteLockHolder() {
    process_.closeWriteChannel();
    // The helper gets 30 s to exit after its input closes, and is then killed.
    if (!process_.waitForFinished(30000)) process_.kill();
}

// Damage is imposed on construction and lifted on destruction, so it lasts exactly as long as the
// object.
AccessDamage::AccessDamage(Damage damage, const QString& path) : damage_(damage), path_(path) {
    impose();
}

AccessDamage::~AccessDamage() { lift(); }

void AccessDamage::impose() {
    // imposed_ makes repeated calls harmless. Damage to content imposes nothing here but still
    // counts as imposed.
    if (imposed_) return;
    switch (damage_) {
        case Damage::Unreadable:
#if defined(Q_OS_WIN)
            // What keeps a Windows program from reading a file: another
            // holding it open without sharing it.
            lock_ = std::make_unique<WriteLockHolder>(path_, WriteLockHolder::Hold::ShareNothing);
            error_ = lock_->error();
            if (lock_->inUse()) {
                impossible_ = error_ = QStringLiteral(
                    "Windows shares nothing out of a file that another program has open: a "
                    "window holds the catalogue, so it cannot be made unreadable for another.");
            }
#else
            // With no permission bits set, only a process that permissions do not bind can open
            // the file.
            if (!QFile::setPermissions(path_, {})) error_ = QStringLiteral("chmod failed");
#endif
            break;
        case Damage::ReadOnly:
            // Where chmod does not bind this process, the immutable flag makes the file read-only
            // instead.
            if (!FilePermissionsBind()) {
                immutable_ = setImmutable(path_, true);
                if (!immutable_) error_ = QStringLiteral("cannot set the immutable flag");
            } else if (!QFile::setPermissions(path_, QFile::ReadOwner | QFile::ReadUser |
                                                         QFile::ReadGroup | QFile::ReadOther)) {
                error_ = QStringLiteral("chmod failed");
            }
            break;
        case Damage::LockedByWriter:
            lock_ = std::make_unique<WriteLockHolder>(path_);
            error_ = lock_->error();
            break;
        default:
            break;
    }
    imposed_ = true;
}

void AccessDamage::lift() {
    if (!imposed_) return;
    // The immutable flag is cleared before chmod, because chmod fails on an immutable file.
    if (immutable_) setImmutable(path_, false);
    immutable_ = false;
    if (damage_ == Damage::Unreadable || damage_ == Damage::ReadOnly) {
        // Restores a fixed mode of owner read-write and read for the rest, whatever mode the file
        // had before.
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                         QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    }
    // Destroying the holder ends the helper and releases its lock.
    lock_.reset();
    imposed_ = false;
}

// Installed on the application, so Show events of every dialog pass through the filter.
AnswerEveryDialogWithOk::AnswerEveryDialogWithOk() { qApp->installEventFilter(this); }

AnswerEveryDialogWithOk::~AnswerEveryDialogWithOk() { qApp->removeEventFilter(this); }

// Returns the dialogs seen so far and empties the list.
QStringList AnswerEveryDialogWithOk::take() { return std::exchange(seen_, {}); }

bool AnswerEveryDialogWithOk::eventFilter(QObject* watched, QEvent* event) {
    auto* dialog = qobject_cast<QDialog*>(watched);
    // Only the Show of a top-level dialog is recorded, as "objectName|title|text". Returning false
    // lets the dialog show normally.
    if (event->type() != QEvent::Show || dialog == nullptr || !dialog->isWindow()) return false;
    const SeenDialog seen = Describe(dialog);
    seen_.append(seen.objectName + u'|' + seen.title + u'|' + seen.text);
    // Clicked once the dialog runs its own loop, as the user would.
    QMetaObject::invokeMethod(
        dialog,
        [guard = QPointer<QDialog>(dialog)] {
            // The dialog may already be destroyed when the queued call runs.
            if (!guard) return;
            for (QAbstractButton* button : guard->findChildren<QAbstractButton*>()) {
                if (button->text() == u"OK" && button->isVisible()) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            }
            // Without a visible OK button, the dialog is rejected so its loop still ends.
            guard->reject();
        },
        Qt::QueuedConnection);
    return false;
}

// Builds the same "objectName|title|text" form that the filter records, for comparison with
// take().
QString ErrorBox(const QString& text) { return QStringLiteral("AppMessageBox|Quarrow|") + text; }

QString DeleteConfirmation() { return QStringLiteral("TMessageForm|Confirm|Delete record?"); }

void SearchMainWindow(const QString& text) {
    Form1->Edit1->setText(text);
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
}

QStringList MainWindowNames() {
    QStringList names;
    const QAbstractItemModel* model = Form1->DBGrid1->model();
    // Reads column 1 of each row, in the model's row order.
    for (int r = 0; r < model->rowCount(); ++r) names.append(model->index(r, 1).data().toString());
    return names;
}

QString ShowAboutWindow() {
    QString version;
    // The handler is registered before the click, because the click does not return while Form2
    // runs modally.
    WhenShownModally(Form2, [&version] {
        version = Form2->DBEdit1->text();
        QTest::mouseClick(Form2->sButton1, Qt::LeftButton);
    });
    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    return version;
}

}  // namespace quarrow::test
