#pragma once

#include <QDBusConnection>
#include <optional>

// The session's message bus, when the session has one. Without an address
// in the environment and without the user's bus socket there is none: the
// bus library would otherwise start a bus of its own for the program
// (autolaunch), which nobody else listens to and which outlives the program.
std::optional<QDBusConnection> SessionBus();
// The system's message bus, when it can be reached.
std::optional<QDBusConnection> SystemBus();
