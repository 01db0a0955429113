#pragma once
// The save-file byte form: the .NET remoting binary object-graph stream (what
// BinaryFormatter writes) holding a progress record tree. The reader accepts only the
// record classes and the run-time library's list, dictionary, pair and
// comparer forms, and refuses anything else (malformed, cut short, other
// classes) with a message instead of a partial result.
#include <memory>
#include <string>
#include <string_view>

#include "saves/save_data.h"

namespace lantern::save_stream {

struct ReadResult {
  std::shared_ptr<Save> root;  // set when the stream was read and its root is a record
  std::string root_class;      // the root's stored class name, when the stream was read
  std::string error;           // why the stream was refused (empty when read)
  explicit operator bool() const { return root != nullptr; }
};

// Streams larger than this are refused before anything is read.
constexpr std::size_t kMaxStreamBytes = std::size_t{256} << 20;

ReadResult read(std::string_view bytes);

// `library` is the code library named for the record classes.
std::string write(const Save& root, std::string_view library);

}  // namespace lantern::save_stream
