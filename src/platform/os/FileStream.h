#pragma once

#include <cstdint>
#include <string>

// Open modes, as the program passes them.
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmShareDenyNone = 0x0040;

// A read-only stream on a file that lets other processes read and write the
// file meanwhile. Open and read failures raise EFOpenError / EReadError with
// the message: Cannot open file "<path>". <reason>
class TFileStream {
 public:
  TFileStream(const std::string& FileName, uint16_t Mode);
  ~TFileStream();
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  const std::string& FileName() const { return FFileName; }
  int64_t Size();
  int64_t Position() const { return FPosition; }
  void SetPosition(int64_t Value) { FPosition = Value; }
  // Reads up to Count bytes; returns how many were read.
  int32_t Read(void* Buffer, int32_t Count);
  // Reads exactly Count bytes or raises EReadError.
  void ReadBuffer(void* Buffer, int64_t Count);

 private:
  std::string FFileName;
  int FHandle = -1;
  int64_t FPosition = 0;
};

// True for an existing file that is not a folder.
bool FileExists(const std::string& FileName);
bool DirectoryExists(const std::string& Name);
