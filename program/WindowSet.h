#pragma once

#include <QPointer>
#include <QString>

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;

namespace quarrow {

// The program's windows: created once, in the fixed order, and handed to
// each other; deleted together, the last first. While a window of the set
// lives, its program-wide reference (Form1 ... Form5) names it.
class WindowSet {
public:
    WindowSet() = default;
    // Deletes the windows that are left and clears their references.
    ~WindowSet();
    WindowSet(const WindowSet&) = delete;
    WindowSet& operator=(const WindowSet&) = delete;

    // Creates the windows, the main window shown centred on the screen, the
    // others hidden. What a window's creation throws goes on to the caller;
    // the windows made before it stay in the set.
    void create();

private:
    // What the device list does in the other windows.
    void searchDeviceCode(const QString& code);
    void searchDrivers(const QString& name);

    // Guarded, so that a window deleted on its own (by a test, say) is not
    // deleted again.
    QPointer<TForm1> main_;
    QPointer<TForm2> about_;
    QPointer<TForm3> vendors_;
    QPointer<TForm4> devices_;
    QPointer<TForm5> deviceList_;
};

}  // namespace quarrow
