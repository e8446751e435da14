#pragma once

#include <cstdint>
#include <functional>

using HWND = uint32_t;  // 0 is no window
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_NCHITTEST = 0x0084;
constexpr uint32_t WM_NCRBUTTONDOWN = 0x00A4;
constexpr uint32_t WM_USER = 0x0400;

// Answers of WM_NCHITTEST.
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTLEFT = 10;
constexpr LRESULT HTRIGHT = 11;

// Screen coordinates packed into LParam as the window system does (signed
// 16-bit X in the low word, Y in the high word).
inline LPARAM MakeLParam(int32_t X, int32_t Y) {
  return LPARAM(uint32_t(uint16_t(int16_t(X))) | (uint32_t(uint16_t(int16_t(Y))) << 16));
}
inline int32_t LParamX(LPARAM L) {
  return int16_t(uint16_t(uint32_t(L)));
}
inline int32_t LParamY(LPARAM L) {
  return int16_t(uint16_t(uint32_t(L) >> 16));
}

struct TMessage {
  uint32_t Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

// Something that receives window messages. It has a handle from construction
// to destruction; messages posted to it are queued and dispatched on the
// thread that drains the queue (the user-interface thread).
class TMessageTarget {
 public:
  TMessageTarget();
  virtual ~TMessageTarget();
  TMessageTarget(const TMessageTarget&) = delete;
  TMessageTarget& operator=(const TMessageTarget&) = delete;

  HWND Handle() const { return FHandle; }
  virtual void Dispatch(TMessage& Message) = 0;

 private:
  HWND FHandle;
};

// Queues a message for a window; callable from any thread. False when no such
// window exists.
bool PostMessage(HWND Window, uint32_t Msg, WPARAM WParam, LPARAM LParam);
// Dispatches every queued message whose window still exists; user-interface
// thread only. Returns the number dispatched.
int32_t ProcessPostedMessages();
// Called after each post, on the posting thread, so the host can schedule
// ProcessPostedMessages on the user-interface thread.
void SetPostedMessageWakeup(std::function<void()> Wakeup);
