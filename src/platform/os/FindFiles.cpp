#include "platform/os/FindFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/Paths.h"

namespace {
// The error codes of the original platform's directory search.
constexpr int32_t ERROR_FILE_NOT_FOUND = 2;
constexpr int32_t ERROR_PATH_NOT_FOUND = 3;
constexpr int32_t ERROR_NO_MORE_FILES = 18;
}  // namespace

// An open folder enumeration; closing it closes the folder.
struct TSearchHandle {
  DIR* Dir = nullptr;
  std::string Mask;         // empty: every name
  int32_t ExcludeAttr = 0;  // attributes that hide an entry

  ~TSearchHandle() {
    if (Dir) closedir(Dir);
  }
};

namespace {

bool MatchesMask(const std::string& Mask, const std::string& Name) {
  // Names are compared without case, as the original platform's file system does.
  return Mask.empty() || fnmatch(Mask.c_str(), Name.c_str(), FNM_CASEFOLD) == 0;
}

// Fills F from the next entry that passes the mask and the attributes;
// false at the end of the folder.
bool NextEntry(TSearchHandle& h, TSearchRec& F) {
  const int dirFd = dirfd(h.Dir);
  while (dirent* e = readdir(h.Dir)) {
    const std::string name = e->d_name;
    if (!MatchesMask(h.Mask, name)) continue;
    struct stat st;
    // An entry that vanished meanwhile or a link that leads nowhere cannot be
    // opened as a file or a folder, so it is not reported at all.
    if (fstatat(dirFd, name.c_str(), &st, 0) != 0) continue;
    struct stat lst;
    const bool link =
        fstatat(dirFd, name.c_str(), &lst, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(lst.st_mode);
    const bool dots = name == "." || name == "..";
    int32_t attr = 0;
    if (S_ISDIR(st.st_mode)) attr |= faDirectory;
    if (name[0] == '.' && !dots) attr |= faHidden;
    if ((st.st_mode & 0222) == 0 || faccessat(dirFd, name.c_str(), W_OK, AT_EACCESS) != 0)
      attr |= faReadOnly;
    // Devices, pipes and sockets are no files to read.
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) attr |= faSysFile;
    // A link lets a recursive walk see the same folder twice, or forever.
    if (link) attr |= faSymLink;
    if (attr & h.ExcludeAttr) continue;
    F.Name = name;
    F.Attr = attr;
    F.Size = S_ISDIR(st.st_mode) ? 0 : int64_t(st.st_size);
    return true;
  }
  return false;
}

}  // namespace

int32_t FindFirst(const std::string& Path, int32_t Attr, TSearchRec& F) {
  FindClose(F);
  const std::string dir = ExtractFileDir(Path);
  std::string mask = ExtractFileName(Path);
  // "*.*" means every name, those without a dot included.
  if (mask == "*.*" || mask == "*") mask.clear();

  auto h = std::make_shared<TSearchHandle>();
  h->Mask = mask;
  h->ExcludeAttr = ~Attr & (faHidden | faSysFile | faVolumeId | faDirectory);
  h->Dir = opendir(dir.empty() ? "." : dir.c_str());
  if (!h->Dir) return ERROR_PATH_NOT_FOUND;
  if (!NextEntry(*h, F)) return ERROR_FILE_NOT_FOUND;
  F.Handle = std::move(h);
  return 0;
}

int32_t FindNext(TSearchRec& F) {
  if (!F.Handle || !F.Handle->Dir) return ERROR_NO_MORE_FILES;
  return NextEntry(*F.Handle, F) ? 0 : ERROR_NO_MORE_FILES;
}

void FindClose(TSearchRec& F) {
  F.Handle.reset();
}
