// libFuzzer target for the save-file reader: any input is either refused with
// a reason or read into records that write and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "saves/save_data.h"
#include "saves/save_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lantern;
  const auto r = save_stream::read(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!r) {
    if (r.error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const auto again = save_stream::read(save_stream::write(*r.root, "Fuzz"));
  if (!again || !same_records(r.root.get(), again.root.get())) std::abort();
  return 0;
}
