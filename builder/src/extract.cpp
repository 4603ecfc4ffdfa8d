// The extraction step: reuse, the bare default.xex, extract-xiso with a size poller, flattening.
#include "kzm4/builder/extract.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "channel.h"
#include "extract_internal.h"
#include "fatal.h"
#include "kzm4/builder/runner.h"
#include "kzm4/builder/tools.h"
#include "kzm4/text.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/path.h"

namespace kzm4::builder {
namespace {

bool has_extension(std::string_view path, std::string_view extension) {
  auto found = platform::path_extension(path);
  return found && equals_ignoring_ascii_case(*found, extension);
}

std::string wrong_size(std::string_view what, std::uint64_t size) {
  return std::string(what) + " is " + std::to_string(size) + " bytes; USA Rev 1 is " +
         std::to_string(USA_REV1_XEX_SIZE) + ". Other regions/revisions are not supported.";
}

// The nearest whole number, an exact half going to the even neighbour (the default rounding).
std::string whole_percent(float fraction) {
  return std::to_string(static_cast<long long>(std::nearbyint(fraction * 100.0f)));
}

bool same_folder(std::string_view a, std::string_view b) {
  return platform::path_is_within(a, b) && platform::path_is_within(b, a);
}

// Moves everything of `from` up into `to`, then removes `from`.
platform::Failure flatten(const std::string& from, const std::string& to) {
  auto entries = platform::list_folder(from);
  if (!entries) return entries.error();
  for (const auto& entry : entries.value()) {
    if (auto failed = platform::rename_replacing(platform::path_join(from, entry.name),
                                                 platform::path_join(to, entry.name))) {
      return failed;
    }
  }
  (void)platform::remove_tree(from);
  return std::nullopt;
}

}  // namespace

bool xex_size_ok(std::string_view program_folder) {
  std::string xex = platform::path_join(platform::path_join(program_folder, "game"), "default.xex");
  auto size = platform::file_size(xex);
  return size && size.value() == USA_REV1_XEX_SIZE;
}

bool game_folder_reusable(std::string_view program_folder) {
  if (!xex_size_ok(program_folder)) return false;
  auto entries = platform::list_folder(platform::path_join(program_folder, "game"));
  if (!entries) return false;
  return std::any_of(entries.value().begin(), entries.value().end(),
                     [](const platform::FolderEntry& e) { return has_extension(e.name, "afs"); });
}

std::uint64_t folder_size(std::string_view folder) {
  auto entries = platform::list_folder(folder);
  if (!entries) return 0;
  std::uint64_t total = 0;
  for (const auto& entry : entries.value()) {
    total += entry.is_folder ? folder_size(platform::path_join(folder, entry.name)) : entry.size;
  }
  return total;
}

std::optional<std::string> find_file_by_name(std::string_view folder, std::string_view name,
                                             unsigned depth) {
  if (depth == 0 || !platform::is_directory(folder)) return std::nullopt;
  auto entries = platform::list_folder(folder);
  if (!entries) return std::nullopt;
  std::vector<std::string> sub_folders;
  for (const auto& entry : entries.value()) {
    if (entry.is_folder) {
      sub_folders.push_back(platform::path_join(folder, entry.name));
    } else if (entry.name == name) {
      return platform::path_join(folder, entry.name);
    }
  }
  for (const std::string& sub : sub_folders) {
    if (auto found = find_file_by_name(sub, name, depth - 1)) return found;
  }
  return std::nullopt;
}

namespace {

// The poller thread's body: the folder's size every 0.7 s until the flag is set.
void poll_folder_size(std::string folder, std::shared_ptr<Channel<std::uint64_t>> sizes,
                      std::shared_ptr<std::atomic<bool>> stop) {
  while (!stop->load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // A step that ended during the sleep needs no more sizes; the walk would only hold the
    // folder open while the next step clears or moves it.
    if (stop->load()) break;
    // Nobody may read it any more; then it is dropped.
    (void)sizes->send(folder_size(folder));
  }
  sizes->sender_done();
}

}  // namespace

namespace {

// The image must exist, and neither it nor anything on its way may go with game\, which is
// cleared next, however the path is spelt.
platform::Failure check_image(std::string_view image, const std::string& game) {
  if (!platform::path_exists(image)) return platform::Error{"No such file: " + std::string(image)};
  auto reaches = platform::clearing_reaches(game, image);
  if (!reaches) {
    return platform::Error{
        "cannot tell whether " + std::string(image) +
        " lies inside game\\, which is cleared before extracting: " + reaches.error().text +
        ". Nothing was deleted; move the image to a shorter path outside the release folder, or "
        "delete game\\ yourself."};
  }
  if (reaches.value()) {
    return platform::Error{std::string(image) +
                           " is inside game\\, which is cleared before extracting; move it "
                           "elsewhere first."};
  }
  return std::nullopt;
}

// game\ afresh and empty.
platform::Failure clear_game(const std::string& game) {
  if (platform::path_exists(game)) {
    if (auto failed = platform::remove_tree(game)) {
      return platform::Error{"cannot clear game\\: " + failed->text};
    }
  }
  return platform::create_folders(game);
}

platform::Result<std::string> copy_bare_xex(std::string_view image, const std::string& xex,
                                            ProgressSink& sink) {
  auto size = platform::file_size(image);
  if (!size) return size.error();
  if (size.value() != USA_REV1_XEX_SIZE) {
    return platform::Error{wrong_size("This default.xex", size.value())};
  }
  if (auto failed = platform::copy_file(image, xex)) return *failed;
  sink.report("Copied default.xex (no .afs data - movies/audio will be missing).", 0.35f);
  return xex;
}

// Runs extract-xiso into game\ while a poller measures the folder; each output line reports
// the share of the image that has arrived.
platform::Failure run_extractor(const std::string& tool, std::string_view image,
                                std::string_view program_folder, const std::string& game,
                                ProgressSink& sink) {
  auto image_size_read = platform::file_size(image);
  const std::uint64_t image_size = image_size_read ? image_size_read.value() : 0;

  // The poller holds its own shares, so it may finish its last cycle after this step is done.
  auto sizes = std::make_shared<Channel<std::uint64_t>>(1);
  auto stop = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread(poll_folder_size, game, sizes, stop).detach();
  } catch (const std::system_error& e) {
    fatal(std::string("cannot start the folder size poller: ") + e.what());
  }

  float fraction = 0.0f;
  // The image goes to the tool as an absolute path: it runs in the program folder, and a path
  // starting with '-' would read as an option.
  ChildCommand command{
      tool, {"-x", "-d", "game", platform::absolute_path(image)}, std::string(program_folder)};
  platform::Failure failed = run_logged(program_folder, command, [&](const std::string&) {
    while (auto size = sizes->try_receive()) {
      if (image_size != 0) {
        fraction = std::min(1.0f, static_cast<float>(*size) / static_cast<float>(image_size));
      }
    }
    sink.report("Extracting the ISO... " + whole_percent(fraction) + "%", fraction * 0.35f);
  });
  stop->store(true);
  sizes->receiver_done();
  if (failed) return platform::Error{"extract-xiso failed:\n" + failed->text};
  return std::nullopt;
}

// Moves the folder that holds the image's default.xex up into game\, then checks its size.
platform::Result<std::string> settle_extracted(const std::string& game, const std::string& xex,
                                               ProgressSink& sink) {
  auto found = find_file_by_name(game, "default.xex", 4);
  if (!found) {
    return platform::Error{
        "default.xex was not found in the extracted image - is this a Kazmora 4 XISO?"};
  }
  std::string holder = platform::path_parent(*found).value_or(game);
  if (!same_folder(holder, game)) {
    if (auto failed = flatten(holder, game)) return *failed;
  }

  auto size = platform::file_size(xex);
  std::uint64_t final_size = size ? size.value() : 0;
  if (final_size != USA_REV1_XEX_SIZE) {
    return platform::Error{wrong_size("This image's default.xex", final_size)};
  }
  sink.report("Extracted.", 0.35f);
  return xex;
}

}  // namespace

platform::Result<std::string> extract_iso(std::string_view image, std::string_view program_folder,
                                          ProgressSink& sink) {
  const std::string game = platform::path_join(program_folder, "game");
  const std::string xex = platform::path_join(game, "default.xex");
  if (game_folder_reusable(program_folder)) {
    sink.report("Using the game\\ folder already extracted here.", 0.35f);
    return xex;
  }
  if (auto refused = check_image(image, game)) return *refused;
  if (auto failed = clear_game(game)) return *failed;
  if (has_extension(image, "xex")) return copy_bare_xex(image, xex, sink);

  auto tool = find_tool(program_folder, "extract-xiso.exe");
  if (!tool) {
    return platform::Error{
        "extract-xiso.exe is missing - it ships next to compiler.exe; re-extract the release zip"};
  }
  if (auto failed = run_extractor(*tool, image, program_folder, game, sink)) return *failed;
  return settle_extracted(game, xex, sink);
}

}  // namespace kzm4::builder
