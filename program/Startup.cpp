#include "Startup.h"

#include "WindowSet.h"
#include "about/TForm2.h"
#include "core/Exception.h"
#include "db/LargeBuffer.h"
#include "devices/TForm4.h"
#include "devices/TForm5.h"
#include "dialogs/Dialogs.h"
#include "mainwindow/TForm1.h"
#include "skin/SkinManager.h"
#include "vendors/TForm3.h"

#include <QApplication>
#include <QDir>
#include <cstddef>

namespace quarrow {

namespace {

// The set that start-up creates; tests create and delete one per case.
WindowSet* gWindowSet = nullptr;

template <typename Window>
void deleteAlone(Window*& reference) {
    delete reference;
    reference = nullptr;
}

}  // namespace

bool PrepareStartupHeap() {
    // The application object, the main window, the skin's style sheet and
    // the fonts take some 2.5 MB of heap, touched for the first time. On a
    // virtual machine each first touch of a small page costs a trap of
    // about 10 us; with the heap in huge pages start-up takes some 750 page
    // faults fewer. 8 MB hold two or three aligned huge pages wherever the
    // heap begins.
    constexpr std::size_t kStartupHeap = std::size_t(8) << 20;
    return ReserveHeapInHugePages(kStartupHeap);
}

void CreateWindowSet() {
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
        DestroyWindowSet();
        return 1;
    }
    QApplication::exec();
    DestroyWindowSet();
    return 0;
}

}  // namespace quarrow
