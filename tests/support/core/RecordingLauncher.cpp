/*
 * Installs a shell-launcher hook that appends each target to targets, and clears the hook again on
 * destruction.
 */
#include "RecordingLauncher.h"

#include "shell/OpenInShell.h"

namespace quarrow::test {

RecordingLauncher::RecordingLauncher() {
    SetShellLauncher([this](const QString& target) { targets.append(target); });
}

RecordingLauncher::~RecordingLauncher() { SetShellLauncher({}); }

}  // namespace quarrow::test
