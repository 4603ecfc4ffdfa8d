// The console launcher's streams behind one interface, so its logic runs without a process.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kzm4::console {

class ConsoleIo {
 public:
  virtual ~ConsoleIo() = default;
  // Each call is one write; a reply goes out whole so both streams interleave in order.
  virtual void write_out(std::string_view text) = 0;
  virtual void write_err(std::string_view text) = 0;
  // One line without its line feed; none at end of input or when the read fails.
  virtual std::optional<std::string> read_line() = 0;
};

// The process's own streams (UTF-8, unbuffered, so a prompt needs no flush).
class ProcessConsoleIo final : public ConsoleIo {
 public:
  void write_out(std::string_view text) override;
  void write_err(std::string_view text) override;
  std::optional<std::string> read_line() override;
};

enum class Stream { Out, Err };

struct Write {
  Stream stream;
  std::string text;
  bool operator==(const Write&) const = default;
};

// Reads from a fixed list of lines and keeps every write in order.
class BufferConsoleIo final : public ConsoleIo {
 public:
  explicit BufferConsoleIo(std::vector<std::string> input = {});

  void write_out(std::string_view text) override;
  void write_err(std::string_view text) override;
  std::optional<std::string> read_line() override;

  std::string out() const;
  std::string err() const;
  const std::vector<Write>& writes() const { return writes_; }

 private:
  std::deque<std::string> input_;
  std::vector<Write> writes_;
};

}  // namespace kzm4::console
