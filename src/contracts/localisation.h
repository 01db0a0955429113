#pragma once
// A label that shows a localised text, implemented by the menus' localised
// labels. A designer reference points at one; a plain label stands in until
// they exist.
#include <string>

namespace lantern {

class LocalizedText {
 public:
  virtual ~LocalizedText() = default;
  virtual void SetKey(const std::string& key) = 0;
  virtual void RefreshString() = 0;
};

}  // namespace lantern
