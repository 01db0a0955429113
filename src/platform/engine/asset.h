#pragma once
// Base of data assets (designer-made records such as items, event channels,
// settings). The asset name is the file name without its extension.
#include <functional>
#include <string>

#include "platform/engine/reflect.h"

namespace lantern {

class Asset : public Object {
  LANTERN_TYPE(Asset, Object)

 public:
  // Where the asset came from ("Items/Key.json"), for messages.
  const std::string& source() const { return source_; }
  void set_source(std::string s) { source_ = std::move(s); }

  // Consistency checks beyond field types (a transition to a missing state,
  // say), reported as (field path, message); `lantern check` calls it.
  using Reporter = std::function<void(const std::string& where, const std::string& message)>;
  virtual void validate(const Reporter& report) const {}

 private:
  std::string source_;
};

}  // namespace lantern
