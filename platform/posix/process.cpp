// Starting child processes on POSIX with posix_spawn: no shell, each argument passed as is.
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "../common/os_error.h"
#include "current_folder.h"

extern char** environ;

namespace platform {
namespace {

// The child chdirs before it execs, so a relative program path would be looked up in the new
// working folder; anchor it to ours, as the caller means it.
std::string program_path(const SpawnRequest& request) {
  if (request.working_folder.empty() || request.program.empty() || request.program[0] == '/') {
    return request.program;
  }
  std::optional<std::string> cwd = posix::current_folder();
  if (!cwd) return request.program;
  if (cwd->back() != '/') *cwd += '/';
  return *cwd + request.program;
}

// The parent's environment with one variable replaced or added.
std::vector<std::string> child_environment(const std::pair<std::string, std::string>& set) {
  std::vector<std::string> entries;
  std::string entry = set.first + "=" + set.second;
  bool replaced = false;
  for (char** e = environ; e && *e; ++e) {
    std::string_view current(*e);
    if (current.size() > set.first.size() && current.compare(0, set.first.size(), set.first) == 0 &&
        current[set.first.size()] == '=') {
      if (!replaced) entries.push_back(entry);
      replaced = true;
    } else {
      entries.emplace_back(current);
    }
  }
  if (!replaced) entries.push_back(entry);
  return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

class FileActions {
 public:
  FileActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
  ~FileActions() {
    if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ok_;
};

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Per stream: the parent's end and the child's end of a pipe, when one is asked for.
struct StdioPipes {
  std::array<int, 3> parent_end{-1, -1, -1};
  std::array<int, 3> child_end{-1, -1, -1};

  // A pipe for each stream asked for as one; 0, or the system's error code with every end that
  // was made closed again.
  int open(const std::array<Stdio, 3>& kinds) {
    for (int i = 0; i < 3; ++i) {
      if (kinds[i] != Stdio::Pipe) continue;
      int fds[2];
      if (::pipe2(fds, O_CLOEXEC) != 0) {
        int code = errno;
        close_all();
        return code;
      }
      parent_end[i] = i == 0 ? fds[1] : fds[0];
      child_end[i] = i == 0 ? fds[0] : fds[1];
    }
    return 0;
  }

  void close_all() {
    for (int i = 0; i < 3; ++i) {
      close_fd(parent_end[i]);
      close_fd(child_end[i]);
    }
  }
};

// What the child does before it runs the program: change to its working folder, then put each
// stream in place (its end of a pipe, or the null device). 0, or the first error code.
int add_actions(FileActions& actions, const SpawnRequest& request,
                const std::array<Stdio, 3>& kinds, const std::array<int, 3>& child_end) {
  int rc = 0;
  if (!request.working_folder.empty()) {
    rc = ::posix_spawn_file_actions_addchdir_np(actions.get(), request.working_folder.c_str());
  }
  for (int i = 0; i < 3 && rc == 0; ++i) {
    if (kinds[i] == Stdio::Pipe) {
      rc = ::posix_spawn_file_actions_adddup2(actions.get(), child_end[i], i);
    } else if (kinds[i] == Stdio::Null) {
      rc = ::posix_spawn_file_actions_addopen(actions.get(), i, "/dev/null",
                                              i == 0 ? O_RDONLY : O_WRONLY, 0);
    }
  }
  return rc;
}

// posix_spawn with the program, its arguments and its environment; 0 or the error code.
int spawn(const SpawnRequest& request, ProgramLookup lookup, const std::array<Stdio, 3>& kinds,
          const std::array<int, 3>& child_end, pid_t& pid) {
  std::string program = lookup == ProgramLookup::Exact ? program_path(request) : request.program;
  std::vector<std::string> argv_texts;
  argv_texts.push_back(request.program);
  argv_texts.insert(argv_texts.end(), request.args.begin(), request.args.end());
  std::vector<char*> argv = pointers_to(argv_texts);
  std::vector<std::string> env_texts;
  std::vector<char*> envp;
  if (request.set_env) {
    env_texts = child_environment(*request.set_env);
    envp = pointers_to(env_texts);
  }

  FileActions actions;
  if (int rc = add_actions(actions, request, kinds, child_end)) return rc;
  char** env = request.set_env ? envp.data() : environ;
  return lookup == ProgramLookup::Exact
             ? ::posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), env)
             : ::posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, argv.data(), env);
}

// Keeps SIGPIPE from ending the process while it feeds a child that stopped reading; the write
// then fails with EPIPE instead. The signal is blocked for this thread only, and one raised by
// our own writes is taken out of the queue before the old mask comes back.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigset_t pipe_set = pipe_signal();
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_set, &old_mask_);
  }
  ~SigpipeGuard() {
    if (raised_ && !was_pending_) {
      sigset_t pipe_set = pipe_signal();
      timespec zero{0, 0};
      while (sigtimedwait(&pipe_set, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;
  void note_raised() { raised_ = true; }

 private:
  static sigset_t pipe_signal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
  }
  sigset_t old_mask_;
  bool was_pending_ = false;
  bool raised_ = false;
};

int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);  // as shells report it
  return -1;
}

// Reaps that one child when it ends, so it never lingers as a zombie; waitpid(-1) would take
// other children's exit codes away from their owners.
void reap_later(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // Without a thread the child stays a zombie until we end; nothing else is lost.
  }
}

}  // namespace

Result<std::size_t> PipeEnd::read(char* data, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(static_cast<int>(native_), data, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return error_of(errno);
  }
}

Failure PipeEnd::write_all(std::string_view bytes) {
  SigpipeGuard sigpipe;
  while (!bytes.empty()) {
    ssize_t n = ::write(static_cast<int>(native_), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) sigpipe.note_raised();
      return error_of(errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return std::nullopt;
}

void PipeEnd::close() {
  if (native_ >= 0) ::close(static_cast<int>(native_));
  native_ = -1;
}

Result<Child> Child::start(const SpawnRequest& request, ChildStdio stdio, ProgramLookup lookup) {
  const std::array<Stdio, 3> kinds{stdio.in, stdio.out, stdio.err};
  StdioPipes pipes;
  if (int code = pipes.open(kinds)) return error_of(code);
  pid_t pid = 0;
  const int rc = spawn(request, lookup, kinds, pipes.child_end, pid);
  for (int& fd : pipes.child_end) close_fd(fd);
  if (rc != 0) {
    pipes.close_all();
    return error_of(rc);
  }
  Child child;
  child.process_ = pid;
  child.in_ = PipeEnd(pipes.parent_end[0]);
  child.out_ = PipeEnd(pipes.parent_end[1]);
  child.err_ = PipeEnd(pipes.parent_end[2]);
  return child;
}

void Child::release() {
  if (process_ > 0) reap_later(static_cast<pid_t>(process_));
  process_ = -1;
}

Result<int> Child::wait() {
  if (process_ <= 0) return error_of(ECHILD);
  int status = 0;
  while (::waitpid(static_cast<pid_t>(process_), &status, 0) < 0) {
    if (errno != EINTR) return error_of(errno);
  }
  process_ = -1;
  return exit_code_of(status);
}

Result<CapturedRun> run_captured(const SpawnRequest& request, std::string_view input,
                                 ProgramLookup lookup) {
  auto started = Child::start(request, {Stdio::Pipe, Stdio::Pipe, Stdio::Pipe}, lookup);
  if (!started) return started.error();
  Child& child = started.value();

  // One thread feeds stdin and drains both outputs as each becomes ready, so neither side can
  // block the other on a full pipe.
  CapturedRun run;
  SigpipeGuard sigpipe;
  PipeEnd* ends[3] = {&child.in(), &child.out(), &child.err()};
  int in_fd = static_cast<int>(ends[0]->native());
  ::fcntl(in_fd, F_SETFL, ::fcntl(in_fd, F_GETFL) | O_NONBLOCK);
  if (input.empty()) ends[0]->close();
  while (ends[0]->is_open() || ends[1]->is_open() || ends[2]->is_open()) {
    pollfd fds[3];
    nfds_t count = 0;
    int owner[3];
    for (int i = 0; i < 3; ++i) {
      if (!ends[i]->is_open()) continue;
      fds[count] = pollfd{static_cast<int>(ends[i]->native()),
                          static_cast<short>(i == 0 ? POLLOUT : POLLIN), 0};
      owner[count++] = i;
    }
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      for (PipeEnd* end : ends) end->close();
      (void)child.wait();
      return error_of(code);
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      PipeEnd& end = *ends[owner[i]];
      if (owner[i] == 0) {
        ssize_t n = ::write(in_fd, input.data(), input.size());
        if (n > 0) input.remove_prefix(static_cast<size_t>(n));
        if (n < 0 && errno == EPIPE) sigpipe.note_raised();
        if ((n < 0 && errno != EINTR && errno != EAGAIN) || input.empty()) end.close();
      } else {
        char buffer[65536];
        auto n = end.read(buffer, sizeof buffer);
        if (n && n.value() > 0) {
          (owner[i] == 1 ? run.out : run.err).append(buffer, n.value());
        } else if (!n || n.value() == 0) {
          end.close();
        }
      }
    }
  }

  auto exit_code = child.wait();
  if (!exit_code) return exit_code.error();
  run.exit_code = exit_code.value();
  return run;
}

}  // namespace platform
