#pragma once
// A font for labels: a font file of the content folder ("Fonts/Pixel.ttf") or
// of the system ("DejaVuSerif.ttf", looked up in the system's font folders).
// The window back-end draws with it; without a usable file it falls back to
// its own default face.
#include <string>

#include "platform/engine/asset.h"

namespace lantern {

class Font : public Asset {
  LANTERN_TYPE(Font, Asset)

 public:
  std::string file;

  void validate(const Reporter& report) const override;
};

}  // namespace lantern
