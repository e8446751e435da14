#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/Object.h"

// Reads the version block of a program file once, at creation, and answers
// questions about it from memory.
class TVersionInfo : public TObject {
 public:
  // Reads the block at once; a file without one gives empty answers.
  // Raises EOutOfMemory when the block cannot be allocated.
  explicit TVersionInfo(const std::string& FileName);
  ~TVersionInfo() override;
  TVersionInfo(const TVersionInfo&) = delete;
  TVersionInfo& operator=(const TVersionInfo&) = delete;

  void ReadBlock();
  // The first pair of the translation table inside the block (16-bit
  // language, then 16-bit code page, little-endian), or nullptr.
  const void* GetTranslation() const;
  // The first translation as eight upper-case hex digits ("040904E4" for US
  // English with code page 1252), or empty.
  std::string GetTranslationKey() const;
  // A string of the first translation's table, or empty. A name that would
  // make the query path longer than 255 characters is answered empty.
  std::string GetValue(const std::string& Name) const;
  std::string GetFileVersion() const;

 private:
  std::string FPath;
  bool FHasBlock = false;
  uint32_t FBlockSize = 0;
  std::unique_ptr<uint8_t[]> FBlock;
  uint32_t FInfoHandle = 0;
};

// The full path of the running program file.
std::string GetModulePath();
// The "FileVersion" string of the program's own version block, read anew on
// every call; empty when the program carries none.
std::string GetProgramVersion();
