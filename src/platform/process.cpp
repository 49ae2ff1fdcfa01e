/*
 * Runs programs through posix_spawnp, which searches PATH, and never through a shell. runForOutput
 * joins the child's standard output to a pipe, reads it to the end and then waits for the exit
 * status. startDetached sends all three standard streams to /dev/null, starts the child in a
 * session of its own and leaves a detached thread to reap it. onPath searches PATH by itself, so
 * callers can pick a tool before running it. argvPointers builds the null-terminated argument
 * array that both spawners need.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "util/text_format.h"

// Passed to posix_spawnp so the child inherits this process's environment, PATH included.
extern char** environ;

namespace kelmiro::platform {
namespace {

// The pointers borrow the strings' buffers, so argv must outlive the returned vector; the trailing
// nullptr ends the array as exec requires.
std::vector<char*> argvPointers(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  out.reserve(argv.size() + 1);
  for (const auto& arg : argv) out.push_back(const_cast<char*>(arg.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

Result<std::string> runForOutput(const std::vector<std::string>& argv) {
  if (argv.empty()) return fail("error: no command");
  int fds[2];
  // O_CLOEXEC keeps both pipe ends out of the child, except the write end that the dup2 action
  // copies onto its standard output.
  if (pipe2(fds, O_CLOEXEC) != 0) return fail(std::strerror(errno));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  // Standard input reads /dev/null, so the child never waits for input from the terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  auto args = argvPointers(argv);
  const int spawned = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed, or read would never see end of file after the child
  // exits.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return fail(util::formatMessage("exec: \"%s\": %s", argv[0], std::strerror(spawned)));
  }

  std::string out;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);

  int status = 0;
  // Retries when a signal interrupts the wait.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal is reported as killed, and a non-zero exit is an error even when
  // output was read.
  if (!WIFEXITED(status)) return fail(util::formatMessage("%s: killed", argv[0]));
  if (WEXITSTATUS(status) != 0) {
    return fail(util::formatMessage("%s: exit status %d", argv[0], WEXITSTATUS(status)));
  }
  return out;
}

bool startDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own session, so that the browser outlives neither a terminal's signals nor ours.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  auto args = argvPointers(argv);
  const int spawned =
      posix_spawnp(&pid, argv[0].c_str(), &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  // Reap it whenever it ends, so that no zombie is left behind.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

// Empty PATH entries are skipped rather than read as the current folder. With PATH
// "/usr/bin:/bin", onPath("xclip") tests /usr/bin/xclip and then /bin/xclip, and access with X_OK
// requires execute permission.
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace kelmiro::platform
