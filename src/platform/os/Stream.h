#pragma once

#include <cstdint>
#include <vector>

// A byte stream. ReadBuffer and WriteBuffer raise EReadError / EFileStreamError
// when fewer bytes than asked could be moved.
class TStream {
 public:
  virtual ~TStream() = default;
  virtual int32_t Read(void* Buffer, int32_t Count) = 0;
  virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
  virtual int64_t Size() = 0;
  virtual int64_t Position() const = 0;
  virtual void SetPosition(int64_t Value) = 0;
  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);
};

// A stream over a growable block of memory.
class TMemoryStream : public TStream {
 public:
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Size() override { return int64_t(FData.size()); }
  int64_t Position() const override { return FPosition; }
  void SetPosition(int64_t Value) override { FPosition = Value; }
  const std::vector<uint8_t>& Data() const { return FData; }

 private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};
