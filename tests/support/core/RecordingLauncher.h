#pragma once

#include <QStringList>

namespace quarrow::test {

// Records every target handed to the desktop while it lives, in place of the
// real launcher.
class RecordingLauncher {
public:
    RecordingLauncher();
    ~RecordingLauncher();
    RecordingLauncher(const RecordingLauncher&) = delete;
    RecordingLauncher& operator=(const RecordingLauncher&) = delete;
    QStringList targets;
};

}  // namespace quarrow::test
