#pragma once
// A sound as content: the file it plays and its length in seconds.
#include <string>

#include "platform/engine/asset.h"

namespace lantern {

class SoundClip : public Asset {
  LANTERN_TYPE(SoundClip, Asset)

 public:
  std::string file;     // sound file, relative to the content folder
  float length = 0;     // seconds
  int frequency = 44100;
  int channels = 2;
};

}  // namespace lantern
