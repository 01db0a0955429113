// libFuzzer target for the content loader: the input is cut at "\n@@\n" into
// a scene file, a data asset, a catalogue and an input script, laid out as a
// content tree and checked the way `lantern check` does (every tree built
// under an inactive holder). Whatever the bytes, the loader reports problems
// on one line each and never crashes, throws or reads outside the tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "platform/content/check.h"
#include "platform/store/log.h"
#include "platform/ui/input_script.h"

namespace fs = std::filesystem;

namespace {
const fs::path& tree() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("lantern-content-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d / "scenes");
    fs::create_directories(d / "Resources/Fuzz");
    lantern::log::set_console(false);
    std::atexit([] { std::error_code ec; fs::remove_all(tree(), ec); });
    return d;
  }();
  return dir;
}

void write(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lantern;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string_view part[4];
  for (int i = 0; i < 4; ++i) {
    const auto cut = i < 3 ? in.find("\n@@\n") : std::string_view::npos;
    part[i] = in.substr(0, cut);
    in = cut == std::string_view::npos ? std::string_view() : in.substr(cut + 4);
  }
  const fs::path& dir = tree();
  write(dir / "scenes/Fuzz.json", part[0]);
  write(dir / "Resources/Fuzz/Asset.json", part[1]);
  write(dir / "catalog.json", part[2]);

  const CheckResult r = check_content(dir);
  for (const ContentProblem& p : r.problems) {
    const std::string line = p.line();
    for (char c : line)
      if (static_cast<unsigned char>(c) < 0x20) std::abort();  // a problem is one printable line
    if (line.find("/etc/") != std::string::npos && part[2].find("/etc/") == std::string_view::npos &&
        part[0].find("/etc/") == std::string_view::npos && part[1].find("/etc/") == std::string_view::npos)
      std::abort();  // nothing from outside the tree is quoted
  }
  std::string why;
  if (!InputScript::parse(std::string(part[3]), &why) && why.empty()) std::abort();  // a refusal names its line
  return 0;
}
