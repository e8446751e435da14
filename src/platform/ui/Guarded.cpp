#include "platform/ui/Guarded.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/os/Messages.h"
#include "platform/ui/WidgetSet.h"

void ReportException(const std::exception& E) noexcept {
  try {
    Application().ShowException(E);
  } catch (...) {
    // The error box itself failed (out of memory, most likely): the message
    // still reaches the terminal.
    std::fprintf(stderr, "%s\n", E.what());
  }
}

void ReportUnknownException() noexcept {
  ReportException(Exception("Unknown error"));
}

namespace {
// Holds reports for code that must not open a box where it runs (painting,
// measuring): the box opens when the message loop comes to the post.
class TLaterReports final : public TMessageTarget {
 public:
  void Add(const std::string& Message) {
    {
      std::lock_guard lock(FLock);
      FPending.push_back(Message);
    }
    PostMessage(Handle(), WM_USER, 0, 0);
  }
  void Dispatch(TMessage&) override {
    std::vector<std::string> pending;
    {
      std::lock_guard lock(FLock);
      pending.swap(FPending);
    }
    for (const std::string& m : pending) ReportException(Exception(m));
  }

 private:
  std::mutex FLock;
  std::vector<std::string> FPending;
};

// Never destroyed, like the message queue it posts to.
TLaterReports& LaterReports() {
  static auto* reports = new TLaterReports;
  return *reports;
}
}  // namespace

void ReportLater(const std::string& Message) {
  // Without a host nothing drains the queue: the message goes out now.
  if (WidgetSet() == nullptr) {
    ReportException(Exception(Message));
    return;
  }
  LaterReports().Add(Message);
}
