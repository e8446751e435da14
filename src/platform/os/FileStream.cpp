#include "platform/os/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/os/Exceptions.h"

namespace {
std::string Message(const std::string& FileName, const std::string& Reason) {
  return "Cannot open file \"" + FileName + "\". " + Reason;
}
std::string Reason(const std::string& FileName, int Error) {
  return Message(FileName, std::strerror(Error));
}
}  // namespace

TFileStream::TFileStream(const std::string& FileName, uint16_t Mode) : FFileName(FileName) {
  // Only reading is offered. The share bits need nothing here: Linux does not
  // lock files against other readers or writers.
  if ((Mode & 0x0003) != fmOpenRead) throw EFOpenError(Reason(FileName, EINVAL));
  // O_NONBLOCK keeps a FIFO from blocking the open; it is cleared again so
  // that reads behave normally.
  FHandle = open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (FHandle < 0) throw EFOpenError(Reason(FileName, errno));
  struct stat st;
  int error = 0;
  if (fstat(FHandle, &st) != 0)
    error = errno;
  else if (S_ISDIR(st.st_mode))
    error = EISDIR;
  else if (fcntl(FHandle, F_SETFL, O_RDONLY) != 0)
    error = errno;
  if (error) {
    close(FHandle);
    FHandle = -1;
    throw EFOpenError(Reason(FileName, error));
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) close(FHandle);
}

int64_t TFileStream::Size() {
  struct stat st;
  if (fstat(FHandle, &st) != 0) throw EReadError(Reason(FFileName, errno));
  return int64_t(st.st_size);
}

int32_t TFileStream::Read(void* Buffer, int32_t Count) {
  auto* p = static_cast<char*>(Buffer);
  int32_t done = 0;
  while (done < Count) {
    const ssize_t n = pread(FHandle, p + done, size_t(Count - done), FPosition);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EReadError(Reason(FFileName, errno));
    if (n == 0) break;
    done += int32_t(n);
    FPosition += n;
  }
  return done;
}

void TFileStream::ReadBuffer(void* Buffer, int64_t Count) {
  auto* p = static_cast<char*>(Buffer);
  while (Count > 0) {
    const int32_t n = Read(p, int32_t(std::min<int64_t>(Count, INT32_MAX)));
    // The file ended before the bytes asked for (it shrank since its size
    // was taken, say).
    if (n <= 0) throw EReadError(Message(FFileName, "Stream read error"));
    p += n;
    Count -= n;
  }
}

bool FileExists(const std::string& FileName) {
  struct stat st;
  return !FileName.empty() && stat(FileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& Name) {
  struct stat st;
  return !Name.empty() && stat(Name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
