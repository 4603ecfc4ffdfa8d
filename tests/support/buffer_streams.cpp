// The in-memory console streams.
#include "buffer_streams.h"

#include <utility>

namespace kzm4::test {

// Moves the lines into a deque so read_line can take them from the front, in the given order.
BufferStreams::BufferStreams(std::vector<std::string> input)
    : input_(std::make_move_iterator(input.begin()), std::make_move_iterator(input.end())) {}

void BufferStreams::write_out(std::string_view text) {
  writes_.push_back({Stream::Out, std::string(text)});
  // Only standard output reaches the transcript; write_err records to writes_ alone.
  transcript_ += text;
}

void BufferStreams::write_err(std::string_view text) {
  writes_.push_back({Stream::Err, std::string(text)});
}

void BufferStreams::flush_out() {
  // No text is written: the count and the marker only show where in the output a flush happened.
  ++flushes_;
  transcript_ += "<flush>";
}

std::optional<std::string> BufferStreams::read_line() {
  // The marker is added even at the end of input, so every call appears in the transcript.
  transcript_ += "<read>";
  if (input_.empty()) return std::nullopt;
  std::string line = std::move(input_.front());
  input_.pop_front();
  return line;
}

namespace {
// Concatenates one stream's texts in write order, so out and err ignore how the text was split
// across writes.
std::string joined(const std::vector<Write>& writes, Stream stream) {
  std::string text;
  for (const Write& w : writes) {
    if (w.stream == stream) text += w.text;
  }
  return text;
}
}  // namespace

std::string BufferStreams::out() const { return joined(writes_, Stream::Out); }

std::string BufferStreams::err() const { return joined(writes_, Stream::Err); }

}  // namespace kzm4::test
