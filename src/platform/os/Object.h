#pragma once

#include <functional>

// Root of the classes that are passed around as an event's sender.
class TObject {
 public:
  virtual ~TObject() = default;
};

// An event handler that receives its sender, like a form's OnCreate or a
// menu item's OnClick.
using TNotifyEvent = std::function<void(TObject* Sender)>;
