#pragma once
// Port of the user-interface host: the main window's status line.
class StatusSink {
public:
  // Stores the text; immediate paints at once, otherwise the host throttles painting.
  virtual void SetText(const char* text, bool immediate) = 0;

protected:
  ~StatusSink() = default;
};

// The host's status line, null until the host has one.
StatusSink* status_sink();
void SetStatusSink(StatusSink* sink);
