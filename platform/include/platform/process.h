// Starting child processes: the program path and each argument reach the child one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace platform {

struct SpawnRequest {
  std::string program;            // started directly, never through a shell
  std::vector<std::string> args;  // after the program path
  std::string working_folder;     // empty: the parent's current folder
  // Set in the child's environment on top of the parent's; none passes the parent's unchanged.
  std::optional<std::pair<std::string, std::string>> set_env;
};

// One end of a pipe, owned: closed when it goes.
class PipeEnd {
 public:
  PipeEnd() = default;
  explicit PipeEnd(std::intptr_t native) : native_(native) {}
  ~PipeEnd() { close(); }
  PipeEnd(PipeEnd&& other) noexcept : native_(std::exchange(other.native_, -1)) {}
  PipeEnd& operator=(PipeEnd&& other) noexcept {
    if (this != &other) {
      close();
      native_ = std::exchange(other.native_, -1);
    }
    return *this;
  }
  PipeEnd(const PipeEnd&) = delete;
  PipeEnd& operator=(const PipeEnd&) = delete;

  bool is_open() const { return native_ != -1; }
  // Up to `size` bytes as they come; 0 once every writer has closed its end.
  Result<std::size_t> read(char* data, std::size_t size);
  // All of `bytes`, or the failure (a reader that has gone fails the write, never the process).
  Failure write_all(std::string_view bytes);
  void close();
  std::intptr_t native() const { return native_; }

 private:
  std::intptr_t native_ = -1;  // a descriptor, or a HANDLE on Windows
};

// What each standard stream of a child is connected to.
enum class Stdio { Inherit, Null, Pipe };

struct ChildStdio {
  Stdio in = Stdio::Inherit;
  Stdio out = Stdio::Inherit;
  Stdio err = Stdio::Inherit;
};

// Exact: `program` is the path of the file to start. Search: a bare name is looked up by the
// system's own program search (PATH; on Windows also the usual folders and ".exe").
enum class ProgramLookup { Exact, Search };

// A started child. The pipe ends of the streams asked for as pipes belong to the caller, who may
// move them elsewhere (to a reader thread); `wait` collects the exit code. A child that is let go
// without `wait` is never waited for by the caller; on POSIX a thread of its own reaps it.
class Child {
 public:
  static Result<Child> start(const SpawnRequest& request, ChildStdio stdio,
                             ProgramLookup lookup = ProgramLookup::Exact);

  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  PipeEnd& in() { return in_; }
  PipeEnd& out() { return out_; }
  PipeEnd& err() { return err_; }

  // Waits without a time-out. A child ended by a signal gives 128 + the signal's number.
  Result<int> wait();

 private:
  Child() = default;
  void release();

  std::intptr_t process_ = -1;  // a pid, or a process HANDLE on Windows
  PipeEnd in_, out_, err_;
};

// Starts the child with the inherited standard handles and does not wait for it; the child's
// handles are closed at once.
Failure spawn_detached(const SpawnRequest& request);

struct CapturedRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the child to its end with `input` on its standard input and both output streams captured.
Result<CapturedRun> run_captured(const SpawnRequest& request, std::string_view input,
                                 ProgramLookup lookup = ProgramLookup::Exact);

}  // namespace platform
