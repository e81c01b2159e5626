/*
 * Runs a program on a private virtual X display and drives it from outside. The session forks
 * Xvfb, learns the display number through a pipe, and uses it for the shell commands that search
 * for windows and for the direct X connection that closes one. A child process is started with
 * that display in its environment, so the session has to exist first and should outlive it. Both
 * destructors end their process through the same helper, which also reaps it.
 */
#include "tests/ui/xvfb_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace tamo::test {
namespace {

using namespace std::chrono_literals;

// Polls every 10 ms. True means the child has been reaped and its status filled in, so the pid
// must not be used again.
bool waitForPid(pid_t pid, std::chrono::milliseconds timeout, int& status) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

void stop(pid_t pid) {
  // kill() treats 0 and negative pids as process groups or as every process it may signal, so a
  // failed fork's -1 must not get through.
  if (pid <= 0) return;
  int status = 0;
  kill(pid, SIGTERM);
  if (!waitForPid(pid, 3000ms, status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
}

// Makes one shell word of the text. A single quote closes the string, adds an escaped quote and
// reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

XvfbSession::XvfbSession() {
  int fds[2];
  if (pipe(fds) != 0) return;
  server_ = fork();
  if (server_ == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    // The pipe's write end stays open across exec, so Xvfb can write the display number it picked
    // to this descriptor.
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    // Reached only if exec fails; _exit keeps the child from running the test program's exit
    // handlers.
    _exit(127);
  }
  // Without this the read below would never see end of file if Xvfb died, and would block for
  // good.
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // Xvfb's answer "99" and a newline gives ":99"; no answer leaves the display name as it was.
  if (!number.empty()) display_ = ":" + number;
}

XvfbSession::~XvfbSession() {
  stop(server_);
}

// The command goes to the shell as it is, so callers quote their arguments. Error output and exit
// status are dropped; a failure shows only in the returned text.
std::string XvfbSession::run(const std::string& command) const {
  const std::string line = "DISPLAY=" + display_ + " " + command + " 2>/dev/null";
  std::string output;
  if (FILE* pipe = popen(line.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
  }
  return output;
}

std::vector<std::string> XvfbSession::visibleWindows(const std::string& namePattern) const {
  std::istringstream ids(run("xdotool search --onlyvisible --name " + quoted(namePattern)));
  std::vector<std::string> windows;
  for (std::string id; ids >> id;) windows.push_back(id);
  return windows;
}

std::optional<std::string> XvfbSession::findWindow(const std::string& namePattern, bool onlyVisible,
                                                   std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const std::string command = std::string("xdotool search ") +
                              (onlyVisible ? "--onlyvisible " : "") + "--name " +
                              quoted(namePattern);
  while (std::chrono::steady_clock::now() < deadline) {
    std::istringstream ids(run(command));
    if (std::string id; ids >> id) return id;
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

// Sends the request a window manager sends for a click on the close button, so the program can
// shut down normally. True means the event was sent, not that the window has closed.
bool XvfbSession::closeWindow(const std::string& windowId) const {
  Display* connection = XOpenDisplay(display_.c_str());
  if (connection == nullptr) return false;
  const Window window = std::stoul(windowId);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window.
  const bool sent = XSendEvent(connection, window, False, NoEventMask, &event) != 0;
  XFlush(connection);
  XCloseDisplay(connection);
  return sent;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& display,
                           const std::filesystem::path& log, const Environment& environment) {
  pid_ = fork();
  if (pid_ == 0) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    setenv("DISPLAY", display.c_str(), 1);
    // The test program may run with "offscreen" set, and inheriting that would keep the child's
    // windows off the display.
    unsetenv("QT_QPA_PLATFORM");
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // execv does not search PATH, so the first argument must be a path to the program.
    execv(args[0], args.data());
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) stop(pid_);
}

// A timeout gives no value and leaves the child running for a later call or the destructor. Death
// by a signal is reported as in a shell: SIGKILL, 9, gives 137.
std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
  int status = 0;
  if (pid_ <= 0 || !waitForPid(pid_, timeout, status)) return std::nullopt;
  // The pid is already reaped and may be reused, so the destructor must not signal it.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tamo::test
