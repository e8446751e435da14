#include "platform/SettingsLocation.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

bool IsAbsolute(const char* Path) {
  return Path != nullptr && Path[0] == '/';
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); IsAbsolute(home)) return home;
  // A session without HOME (a service, sudo -H missing) still has a passwd entry.
  std::vector<char> buffer(4096);
  passwd entry;
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && IsAbsolute(found->pw_dir))
    return found->pw_dir;
  return {};
}

// mkdir -p for a folder of the user's own: each missing level is made 0700.
bool MakeFolders(const std::string& Folder) {
  for (size_t slash = Folder.find('/', 1);; slash = Folder.find('/', slash + 1)) {
    const std::string part = Folder.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st;
  return stat(Folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string LocateSettingsFile(const std::string& ProgramFolder, const std::string& AppName,
                               const std::string& FileName) {
  const std::string beside = ProgramFolder + FileName;
  if (access(beside.c_str(), F_OK) == 0) return beside;
  // The effective user decides, as it does for the write that follows.
  if (faccessat(AT_FDCWD, ProgramFolder.empty() ? "." : ProgramFolder.c_str(), W_OK | X_OK,
                AT_EACCESS) == 0)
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
  return folder + "/" + FileName;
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
