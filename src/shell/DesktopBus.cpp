/*
 * Returns the session or system message bus, or nothing when it can't be reached; the session bus
 * is requested only after the environment or the runtime directory shows that one exists.
 */
#include "shell/DesktopBus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

bool HasSessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Only an absolute runtime directory is checked for a "bus" socket.
  if (runtime == nullptr || *runtime != '/') return false;
  struct stat st = {};
  return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

std::optional<QDBusConnection> SessionBus() {
  if (!HasSessionBusAddress()) return std::nullopt;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  return bus;
}

std::optional<QDBusConnection> SystemBus() {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return std::nullopt;
  return bus;
}
