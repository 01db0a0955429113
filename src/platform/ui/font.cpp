/*
 * Registers the font's file field and reports an empty one on validation.
 */
#include "platform/ui/font.h"

namespace lantern {

LANTERN_REGISTER(Font) { LANTERN_FIELD(file); }

void Font::validate(const Reporter& report) const {
  if (file.empty()) report("file", "a font names its font file");
}

}  // namespace lantern
