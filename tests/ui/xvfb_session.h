#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tamo::test {

// A virtual X display of its own, for as long as the object lives.
class XvfbSession {
 public:
  XvfbSession();
  ~XvfbSession();
  XvfbSession(const XvfbSession&) = delete;
  XvfbSession& operator=(const XvfbSession&) = delete;

  bool started() const { return !display_.empty(); }
  const std::string& display() const { return display_; }

  // Runs a command line with DISPLAY set to this display; returns its standard output.
  std::string run(const std::string& command) const;
  // The first window whose name matches the regular expression, waiting up to `timeout`.
  std::optional<std::string> findWindow(const std::string& namePattern, bool onlyVisible,
                                        std::chrono::milliseconds timeout) const;
  std::vector<std::string> visibleWindows(const std::string& namePattern) const;
  // Asks the window to close, as a window manager's close button would.
  bool closeWindow(const std::string& windowId) const;

 private:
  pid_t server_ = -1;
  std::string display_;
};

// A program started on a display; killed when the object goes if still running.
class ChildProcess {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;
  ChildProcess(const std::vector<std::string>& argv, const std::string& display,
               const std::filesystem::path& log, const Environment& environment = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The exit code, or nothing when the program is still running after `timeout`.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
};

}  // namespace tamo::test
