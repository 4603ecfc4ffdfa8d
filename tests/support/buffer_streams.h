// A console for tests and fuzz targets: fixed input lines, and every write kept in order.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace kzm4::test {

enum class Stream { Out, Err };

struct Write {
  Stream stream;
  std::string text;
  bool operator==(const Write&) const = default;
};

// Reads from a fixed list of lines, then reports the end of input; counts the flushes.
class BufferStreams final : public platform::ConsoleStreams {
 public:
  explicit BufferStreams(std::vector<std::string> input = {});

  void write_out(std::string_view text) override;
  void write_err(std::string_view text) override;
  void flush_out() override;
  std::optional<std::string> read_line() override;

  std::string out() const;
  std::string err() const;
  const std::vector<Write>& writes() const { return writes_; }
  int flushes() const { return flushes_; }
  // Standard output as the user sees it, with "<flush>" and "<read>" where those happened.
  const std::string& transcript() const { return transcript_; }

 private:
  std::deque<std::string> input_;
  std::vector<Write> writes_;
  int flushes_ = 0;
  std::string transcript_;
};

}  // namespace kzm4::test
