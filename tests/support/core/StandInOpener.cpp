#include "StandInOpener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace quarrow::test {

namespace {

constexpr char kLogVariable[] = "QUARROW_STAND_IN_LOG";

#if defined(Q_OS_WIN)

const QStringList kSchemes{QStringLiteral("http"), QStringLiteral("ftp")};

QString commandKey(const QString& scheme) {
    return scheme + QStringLiteral("\\shell\\open\\command");
}

const wchar_t* wide(const QString& text) { return reinterpret_cast<const wchar_t*>(text.utf16()); }

// The default value of a key of the machine's classes, where Wine's shell
// looks (a per-user registration is not read there); a null string when
// there is none.
QString handler(const QString& scheme) {
    wchar_t value[4096];
    // RegGetValueW takes the buffer size in bytes and writes back the bytes used. A longer value
    // fails the call and reads as no handler.
    DWORD bytes = sizeof value;
    if (RegGetValueW(HKEY_CLASSES_ROOT, wide(commandKey(scheme)), nullptr, RRF_RT_REG_SZ, nullptr,
                     value, &bytes) != ERROR_SUCCESS) {
        return {};
    }
    return QString::fromWCharArray(value);
}

bool setHandler(const QString& scheme, const QString& command) {
    // A null command stands for "no handler before", so the value is deleted rather than set to
    // empty. This lets the destructor restore either case.
    if (command.isNull()) {
        return RegDeleteKeyValueW(HKEY_CLASSES_ROOT, wide(commandKey(scheme)), nullptr) ==
               ERROR_SUCCESS;
    }
    return RegSetKeyValueW(HKEY_CLASSES_ROOT, wide(commandKey(scheme)), nullptr, REG_SZ,
                           wide(command),
                           DWORD((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

QString standInProgram() {
    // An absolute Windows path: the build gives it the Linux way, which
    // Windows reads on the current drive.
    return QDir::toNativeSeparators(QFileInfo(QStringLiteral(STAND_IN_OPENER)).absoluteFilePath());
}

#endif

}  // namespace

#if defined(Q_OS_WIN)

StandInOpener::StandInOpener() {
    qputenv(kLogVariable, QDir::toNativeSeparators(logPath()).toUtf8());
    const QString command = u'"' + standInProgram() + QStringLiteral("\" %1");
    for (const QString& scheme : kSchemes) {
        // Previous handlers are stored even when setting fails, in kSchemes order, so the
        // destructor pairs entry k with kSchemes[k]. A failure for ftp replaces any message left
        // by http.
        previousHandlers_.append(handler(scheme));
        if (!setHandler(scheme, command)) {
            unavailable_ = QStringLiteral(
                               "The stand-in browser cannot be registered for %1 addresses "
                               "(HKEY_CLASSES_ROOT needs an administrator outside Wine).")
                               .arg(scheme);
        }
    }
    QFile script(QDir::current().filePath(QStringLiteral("dz.cmd")));
    if (script.open(QIODevice::WriteOnly)) {
        script.write("@\"" + standInProgram().toLocal8Bit() + "\" dz.cmd\r\n");
    }
}

StandInOpener::~StandInOpener() {
    for (qsizetype k = 0; k < previousHandlers_.size(); ++k) {
        setHandler(kSchemes[k], previousHandlers_[k]);
    }
    qunsetenv(kLogVariable);
}

#else

// Appends each call to the log: the number of arguments, every argument and
// the folder, each ended by NUL, so that line breaks inside an argument
// survive.
StandInOpener::StandInOpener() : previousPath_(qgetenv("PATH")) {
    // The script lives in the temporary folder, which goes away with the object.
    QFile script(dir_.filePath(QStringLiteral("xdg-open")));
    if (!script.open(QIODevice::WriteOnly)) {
        unavailable_ = QStringLiteral("cannot write the stand-in xdg-open");
        return;
    }
    script.write(
        "#!/bin/sh\n"
        "printf '%s\\000' \"$#\" \"$@\" \"$(pwd)\" >> \"$" +
        QByteArray(kLogVariable) + "\"\n");
    script.close();
    // Without the owner's execute bit the shell would not run the script when it finds it on PATH.
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    qputenv(kLogVariable, QFile::encodeName(logPath()));
    // Prepending puts this folder ahead of every other PATH entry; the destructor puts back the
    // exact previous bytes.
    qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + previousPath_);
}

StandInOpener::~StandInOpener() {
    qputenv("PATH", previousPath_);
    qunsetenv(kLogVariable);
}

#endif

QList<StandInOpener::Call> StandInOpener::calls() const {
    QFile file(logPath());
    // No log yet means no call was made, and gives an empty list.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QList<QByteArray> fields = file.readAll().split('\0');
    QList<Call> result;
    // Each record is a count, that many arguments, then the folder. The trailing NUL leaves an
    // empty last field, which the i + 1 bound stops at: "1\0a\0/f\0" splits into 1, a, /f and "",
    // giving one call.
    for (qsizetype i = 0; i + 1 < fields.size();) {
        const int count = fields[i++].toInt();
        Call call;
        // A cut-off record ends at the last field instead of reading past it, and is still
        // appended.
        for (int k = 0; k < count && i < fields.size(); ++k) {
            call.arguments.append(QString::fromUtf8(fields[i++]));
        }
        if (i < fields.size()) call.folder = QString::fromUtf8(fields[i++]);
        result.append(call);
    }
    return result;
}

}  // namespace quarrow::test
