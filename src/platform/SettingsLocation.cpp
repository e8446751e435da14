#include "platform/SettingsLocation.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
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

// The effective user decides, as it does for the writes that follow.
bool Writable(const std::string& Path, int Mode = W_OK) {
  return faccessat(AT_FDCWD, Path.empty() ? "." : Path.c_str(), Mode, AT_EACCESS) == 0;
}

// The settings beside the program, carried over to the user's own file the
// first time it is used: a new file beside it, renamed into place.
void CopyIfMissing(const std::string& From, const std::string& To) {
  if (access(To.c_str(), F_OK) == 0 || errno != ENOENT) return;
  std::ifstream in(From, std::ios::binary);
  if (!in) return;
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return;
  const std::string temp = To + ".new-" + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
    out.flush();
    if (!out) {
      unlink(temp.c_str());
      return;
    }
  }
  // Not over a file another copy made meanwhile.
  if (link(temp.c_str(), To.c_str()) != 0) {
    // Nothing to do: that copy's file is as good.
  }
  unlink(temp.c_str());
}

}  // namespace

std::string LocateSettingsFile(const std::string& ProgramFolder, const std::string& AppName,
                               const std::string& FileName) {
  const std::string beside = ProgramFolder + FileName;
  // The file is replaced by a new one renamed over it: the folder must be
  // writable as well as the file.
  const bool besideExists = access(beside.c_str(), F_OK) == 0;
  if (Writable(ProgramFolder, W_OK | X_OK) && (!besideExists || Writable(beside))) return beside;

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
  // is only where this user's settings start from.
  if (besideExists) CopyIfMissing(beside, own);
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
