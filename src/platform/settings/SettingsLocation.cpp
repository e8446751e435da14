#include "platform/settings/SettingsLocation.h"

#include <cstdlib>

#include "platform/os/FileSystem.h"

namespace {

bool IsAbsolute(const char* Path) {
  return Path != nullptr && Path[0] == '/';
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); IsAbsolute(home)) return home;
  // A session without HOME (a service, sudo -H missing) still has a passwd entry.
  return HomeFolderOfUser();
}

}  // namespace

bool IsInstalledCopy(const std::string& ProgramFolder, const std::string& AppName) {
  // Below /usr lives only what the system's packages put there.
  if (ProgramFolder.rfind("/usr/", 0) == 0) return true;
  return PathState(ProgramFolder + AppName + InstalledMark) == psExists;
}

std::string LocateSettingsFile(const std::string& ProgramFolder, const std::string& AppName,
                               const std::string& FileName) {
  const std::string beside = ProgramFolder + FileName;
  // The file is replaced by a new one renamed over it: the folder must be
  // writable as well as the file. An installed copy is shared by every user
  // of the machine: that root can write there does not make it root's.
  const bool besideExists = PathState(beside) == psExists;
  if (!IsInstalledCopy(ProgramFolder, AppName) && CanWrite(ProgramFolder, true) &&
      (!besideExists || CanWrite(beside)))
    return beside;

  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); IsAbsolute(xdg)) {
    config = xdg;
  } else {
    const std::string home = HomeFolder();
    if (home.empty()) return beside;
    config = home + "/.config";
  }
  while (config.size() > 1 && config.back() == '/') config.pop_back();
  const std::string folder = config + "/" + AppName;
  // A folder that cannot be made is reported by the first write, which names
  // the file it could not write.
  MakeFolders(folder);
  const std::string own = folder + "/" + FileName;
  // Another user's file (one left by running the program as root, say)
  // is only where this user's settings start from: it is copied to the
  // user's own file the first time that is used.
  if (besideExists) CopyFileIfMissing(beside, own);
  return own;
}

std::string UserDataFolder(const std::string& AppName) {
  std::string data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); IsAbsolute(xdg)) {
    data = xdg;
  } else {
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    data = home + "/.local/share";
  }
  while (data.size() > 1 && data.back() == '/') data.pop_back();
  return data + "/" + AppName + "/";
}
