// virtual_display.h - a virtual X server for tests of the programs' windows,
// and real X input sent to them with xdotool.
//
// VirtualDisplay starts Xvfb on a display number the server picks itself
// (-displayfd, so tests running at the same time never collide), with a
// 24-bit screen, and points DISPLAY at it for this process and every child
// it starts; the destructor stops the server and puts DISPLAY back. No test
// needs a real display.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string &screen = "1600x1000x24") {
    if (const char *old = std::getenv("DISPLAY"); old != nullptr) oldDisplay_ = old;
    int ready[2] = {-1, -1};
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
      }
      close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
             "tcp", "-noreset", static_cast<char *>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    if (pid_ < 0) {
      close(ready[0]);
      return;
    }
    // The server writes its display number once it accepts clients.
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 30000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    setenv("DISPLAY", name_.c_str(), 1);
  }

  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (oldDisplay_) {
      setenv("DISPLAY", oldDisplay_->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  VirtualDisplay(const VirtualDisplay &) = delete;
  VirtualDisplay &operator=(const VirtualDisplay &) = delete;

  bool ok() const { return !name_.empty(); }
  const std::string &name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  std::optional<std::string> oldDisplay_;
};

// One server for a whole test program whose windows open in its own
// process: the window layer keeps its connection to the first display until
// the process ends. Started at the first call; DISPLAY names it.
inline VirtualDisplay &sharedVirtualDisplay() {
  static VirtualDisplay shared;
  if (shared.ok()) setenv("DISPLAY", shared.name().c_str(), 1);
  return shared;
}

// Runs xdotool with `arguments` (each passed as one word) on the current
// DISPLAY, stopped after `seconds`; its standard output, or nothing when it
// failed.
inline std::optional<std::string> xdotool(const std::vector<std::string> &arguments,
                                          int seconds = 30) {
  std::string command = "timeout " + std::to_string(seconds) + " xdotool";
  for (const std::string &a : arguments) command += " '" + a + "'";
  command += " 2>/dev/null";
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  const int status = pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

// The id of the first visible window whose name matches `name`, waiting for
// it up to `seconds`; empty when none came. A search can fail at once when a
// window it is looking at goes away under it (a program making its GL
// context opens and closes windows), so a failed search is tried again
// until the time is up.
inline std::string waitForWindow(const std::string &name, int seconds = 60) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::seconds>(until - std::chrono::steady_clock::now());
    if (left.count() < 1) return {};
    const std::optional<std::string> found =
        xdotool({"search", "--sync", "--onlyvisible", "--name", name}, int(left.count()));
    if (found && !found->empty()) return found->substr(0, found->find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}
