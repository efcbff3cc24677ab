#pragma once

#include <cstdint>
#include <string>

namespace qv {

// The small box that shows how far start-up has come: a square that widens
// and changes colour, and a label.
class StartupProgress {
 public:
  virtual ~StartupProgress() = default;
  // Widths in twips; colours as &H00BBGGRR&. Each change is shown at once.
  virtual void widen(int twips) = 0;
  virtual void setWidth(int twips) = 0;
  virtual void setColour(std::uint32_t bgr) = 0;
  virtual void setLabel(const std::string& text) = 0;
};

// Where nothing shows the start-up (the command line).
class NoStartupProgress final : public StartupProgress {
 public:
  void widen(int) override {}
  void setWidth(int) override {}
  void setColour(std::uint32_t) override {}
  void setLabel(const std::string&) override {}
};

}  // namespace qv
