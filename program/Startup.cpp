/*
 * Starts and ends the program around one window set held in a file-local pointer: RunQuarrow names
 * the application, runs the window-creating function and then the message loop, and
 * DestroyWindowSet tears everything down on both the error and the normal path.
 */
#include "Startup.h"

#include "WindowSet.h"
#include "about/TForm2.h"
#include "core/Exception.h"
#include "devices/TForm4.h"
#include "devices/TForm5.h"
#include "dialogs/Dialogs.h"
#include "mainwindow/TForm1.h"
#include "skin/SkinManager.h"
#include "vendors/TForm3.h"

#include <QApplication>
#include <QDir>

namespace quarrow {

namespace {

// The set that start-up creates; tests create and delete one per case.
WindowSet* gWindowSet = nullptr;

// Deletes a window that a program-wide reference still names and clears the reference, so a later
// call finds null and does nothing.
template <typename Window>
void deleteAlone(Window*& reference) {
    delete reference;
    reference = nullptr;
}

}  // namespace

void CreateWindowSet() {
    // Deleting first means a second call leaves no earlier set or its windows behind.
    delete gWindowSet;
    gWindowSet = new WindowSet;
    gWindowSet->create();
}

void DestroyWindowSet() {
    delete gWindowSet;
    gWindowSet = nullptr;
    // Windows made on their own, outside a set, as tests make them.
    deleteAlone(Form5);
    deleteAlone(Form4);
    deleteAlone(Form3);
    deleteAlone(Form2);
    deleteAlone(Form1);
}

int ShowErrorBoxAlone(const QString& text) {
    SetApplicationTitle(QStringLiteral("Quarrow"));
    QApplication::setApplicationName(QStringLiteral("Quarrow"));
    TsSkinManager skin;
    try {
        skin.setSkinDirectory(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) +
                              QDir::separator());
        skin.setSkinName(QStringLiteral("Shine"));
    } catch (const Exception&) {
        // The plain look says the same.
    }
    AppMessageBox(text, ApplicationTitle(), MB_OK | MB_ICONSTOP);
    return 0;
}

int RunQuarrow(const std::function<void()>& createWindows) {
    SetApplicationTitle(QStringLiteral("Quarrow"));
    QApplication::setApplicationName(QStringLiteral("Quarrow"));
    try {
        createWindows();
    } catch (...) {
        ShowStartupErrorBox(std::current_exception());
        // Windows made before the throw stay in the set, so they are deleted here before returning
        // 1.
        DestroyWindowSet();
        return 1;
    }
    QApplication::exec();
    DestroyWindowSet();
    return 0;
}

}  // namespace quarrow
