#pragma once
// A sound as content: the file it plays and its length in seconds.
//
//   Resources/Sounds/Door.json: { "type": "SoundClip", "file": "sounds/door.ogg" }
//
// Without a length the file's own is used (WAV and Ogg Vorbis headers).
#include <string>

#include "platform/engine/asset.h"

namespace lantern {

// Seconds of sound in a WAV or Ogg Vorbis file; 0 when it cannot tell.
float read_sound_length(const std::string& path);

class SoundClip : public Asset {
  LANTERN_TYPE(SoundClip, Asset)

 public:
  std::string file;  // relative to the content folder (the current Content)
  float length = 0;  // seconds; 0: from the file
  int frequency = 44100;
  int channels = 2;

  // The length to play by: the field, else the file's, read once.
  float seconds() const;
  std::string file_path() const;
  // A named sound file that is missing or is neither WAV nor Ogg Vorbis.
  void validate(const Reporter& report) const override;

 private:
  mutable bool probed_ = false;
  mutable float probed_length_ = 0;
};

}  // namespace lantern
