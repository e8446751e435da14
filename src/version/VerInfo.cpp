#include "version/VerInfo.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/os/Exceptions.h"
#include "platform/os/VersionApi.h"

namespace {

// The query path is built in a buffer of this many bytes, zero included.
constexpr size_t QueryBufferSize = 256;

}  // namespace

TVersionInfo::TVersionInfo(const std::string& FileName) : FPath(FileName) {
  ReadBlock();
}

TVersionInfo::~TVersionInfo() = default;

void TVersionInfo::ReadBlock() {
  FHasBlock = false;
  FBlock.reset();
  FBlockSize = GetFileVersionInfoSizeA(FPath.c_str(), &FInfoHandle);
  if (FBlockSize == 0) return;
  try {
    FBlock.reset(new uint8_t[FBlockSize]);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
  FHasBlock = GetFileVersionInfoA(FPath.c_str(), FInfoHandle, FBlockSize, FBlock.get());
}

const void* TVersionInfo::GetTranslation() const {
  if (!FHasBlock) return nullptr;
  void* value = nullptr;
  uint32_t length = 0;
  // A table too short for one pair has no first translation.
  if (!VerQueryValueA(FBlock.get(), "\\VarFileInfo\\Translation", &value, &length) || length < 4)
    return nullptr;
  return value;
}

std::string TVersionInfo::GetTranslationKey() const {
  const auto* pair = static_cast<const uint8_t*>(GetTranslation());
  if (!pair) return {};
  const uint32_t language = uint32_t(pair[0] | pair[1] << 8);
  const uint32_t codePage = uint32_t(pair[2] | pair[3] << 8);
  char key[9];
  std::snprintf(key, sizeof key, "%08X", language << 16 | codePage);
  return key;
}

std::string TVersionInfo::GetValue(const std::string& Name) const {
  const std::string key = GetTranslationKey();
  if (key.empty()) return {};  // no block, or no translation to look under
  const std::string path = "\\StringFileInfo\\" + key + "\\" + Name;
  if (path.size() >= QueryBufferSize) return {};
  void* value = nullptr;
  uint32_t length = 0;
  if (!VerQueryValueA(FBlock.get(), path.c_str(), &value, &length)) return {};
  // The stored length bounds the string even when its zero is missing.
  const auto* text = static_cast<const char*>(value);
  return std::string(text, strnlen(text, length));
}

std::string TVersionInfo::GetFileVersion() const {
  return GetValue("FileVersion");
}

std::string GetModulePath() {
  char buffer[1024];
  const uint32_t n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  return std::string(buffer, n);
}

std::string GetProgramVersion() {
  return TVersionInfo(GetModulePath()).GetFileVersion();
}
