// Starting child processes on POSIX with posix_spawn: no shell, each argument passed as is.
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/error.h"

extern char** environ;

namespace platform {
namespace {

Error error_of(int code) { return Error{system_error_text(code)}; }

// The child chdirs before it execs, so a relative program path would be looked up in the new
// working folder; anchor it to ours, as the caller means it.
std::string program_path(const SpawnRequest& request) {
  if (request.working_folder.empty() || request.program.empty() || request.program[0] == '/') {
    return request.program;
  }
  std::string cwd(256, '\0');
  while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return request.program;
    cwd.resize(cwd.size() * 2);
  }
  cwd.resize(std::strlen(cwd.c_str()));
  if (cwd.back() != '/') cwd += '/';
  return cwd + request.program;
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

class SpawnAttributes {
 public:
  SpawnAttributes() { ::posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// Starts the child; `prepare` adds the caller's file actions and attributes. Returns the errno
// of a failed start, exec failures included (glibc reports them from posix_spawn).
template <class Prepare>
int start(const SpawnRequest& request, pid_t& pid, Prepare prepare) {
  std::string program = program_path(request);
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
  SpawnAttributes attributes;
  if (!request.working_folder.empty()) {
    int rc = ::posix_spawn_file_actions_addchdir_np(actions.get(), request.working_folder.c_str());
    if (rc != 0) return rc;
  }
  if (int rc = prepare(actions.get(), attributes.get()); rc != 0) return rc;
  return ::posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(),
                       request.set_env ? envp.data() : environ);
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Keeps SIGPIPE from ending the process while it feeds a child that stopped reading; the write
// then fails with EPIPE instead. The signal is blocked for this thread only, and one raised by
// our own writes is taken out of the queue before the old mask comes back.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigset_t pipe_set;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_set, &old_mask_);
  }
  ~SigpipeGuard() {
    if (raised_ && !was_pending_) {
      sigset_t pipe_set;
      sigemptyset(&pipe_set);
      sigaddset(&pipe_set, SIGPIPE);
      timespec zero{0, 0};
      while (sigtimedwait(&pipe_set, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;
  const sigset_t& old_mask() const { return old_mask_; }
  void note_raised() { raised_ = true; }

 private:
  sigset_t old_mask_;
  bool was_pending_ = false;
  bool raised_ = false;
};

bool read_some(int& fd, std::string& into) {
  char buffer[65536];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n > 0) {
    into.append(buffer, static_cast<size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  close_fd(fd);
  return false;
}

}  // namespace

Status spawn_detached(const SpawnRequest& request) {
  pid_t pid = 0;
  int rc = start(request, pid, [](posix_spawn_file_actions_t*, posix_spawnattr_t*) { return 0; });
  if (rc != 0) return error_of(rc);
  return std::nullopt;
}

Result<CapturedRun> run_captured(const SpawnRequest& request, std::string_view input) {
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  auto close_all = [&] {
    for (int* pair : {in, out, err}) {
      close_fd(pair[0]);
      close_fd(pair[1]);
    }
  };
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    int code = errno;
    close_all();
    return error_of(code);
  }

  SigpipeGuard sigpipe;
  pid_t pid = 0;
  int rc = start(request, pid, [&](posix_spawn_file_actions_t* actions, posix_spawnattr_t* attr) {
    int r = ::posix_spawn_file_actions_adddup2(actions, in[0], 0);
    if (r == 0) r = ::posix_spawn_file_actions_adddup2(actions, out[1], 1);
    if (r == 0) r = ::posix_spawn_file_actions_adddup2(actions, err[1], 2);
    // The child starts with the caller's signal mask, not the one blocking SIGPIPE here.
    if (r == 0) r = ::posix_spawnattr_setsigmask(attr, &sigpipe.old_mask());
    if (r == 0) r = ::posix_spawnattr_setflags(attr, POSIX_SPAWN_SETSIGMASK);
    return r;
  });
  close_fd(in[0]);
  close_fd(out[1]);
  close_fd(err[1]);
  if (rc != 0) {
    close_all();
    return error_of(rc);
  }

  // One thread feeds stdin and drains both outputs as each becomes ready, so neither side can
  // block the other on a full pipe.
  CapturedRun run;
  ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
  if (input.empty()) close_fd(in[1]);
  while (in[1] >= 0 || out[0] >= 0 || err[0] >= 0) {
    pollfd fds[3];
    nfds_t count = 0;
    int* owners[3];
    for (auto [fd, events] :
         {std::pair{&in[1], POLLOUT}, std::pair{&out[0], POLLIN}, std::pair{&err[0], POLLIN}}) {
      if (*fd < 0) continue;
      fds[count] = pollfd{*fd, static_cast<short>(events), 0};
      owners[count++] = fd;
    }
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      close_all();
      ::waitpid(pid, nullptr, 0);
      return error_of(code);
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      int* fd = owners[i];
      if (fd == &in[1]) {
        ssize_t n = ::write(*fd, input.data(), input.size());
        if (n > 0) input.remove_prefix(static_cast<size_t>(n));
        if (n < 0 && errno == EPIPE) sigpipe.note_raised();
        if ((n < 0 && errno != EINTR && errno != EAGAIN) || input.empty()) close_fd(*fd);
      } else {
        read_some(*fd, fd == &out[0] ? run.out : run.err);
      }
    }
  }

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return error_of(errno);
  }
  if (WIFEXITED(status)) {
    run.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.exit_code = 128 + WTERMSIG(status);  // as shells report a child ended by a signal
  }
  return run;
}

}  // namespace platform
