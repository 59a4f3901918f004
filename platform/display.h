// Whether a program can show windows here: the display named by the environment exists and
// answers. Checked before the window system is started, which would otherwise end the program
// with an error of its own.
#pragma once

#include <string>

namespace platform {

// True when QT_QPA_PLATFORM names a platform without a display server (offscreen, vnc, ...), when
// the Wayland socket named by WAYLAND_DISPLAY exists, or when the X server named by DISPLAY
// accepts a connection. Otherwise false, with the reason (one line).
bool DisplayAvailable(std::string& reason);

// The text shown when there is none: the reason, how to run `command` from a desktop over SSH with
// X11 forwarding or under a virtual display in scripts, and withoutDisplay (one sentence, when
// given): what to use instead where there is no display at all.
std::string NoDisplayHint(const std::string& program, const std::string& reason, const std::string& command,
                          const std::string& withoutDisplay = std::string());

// The command that starts this program: the launcher script's when one says so in KV_LAUNCHER,
// else the program's own full path.
std::string LaunchCommand(const char* argv0);

}  // namespace platform
