#pragma once
// The info screen's pieces: the build's version in a label, a promotional
// line ending in the version, and a button that opens a link.
#include <string>

#include "platform/engine/component.h"
#include "platform/ui/graphic.h"

namespace lantern {

// "Version.CodeVersion" of the game controller; "-" before one exists.
std::string version_text();

class GetIdAndVersion : public Component {
  LANTERN_TYPE(GetIdAndVersion, Component)

 public:
  Handle<Text> version;
  void on_enable() override;
};

class PromoTextCreator : public Component {
  LANTERN_TYPE(PromoTextCreator, Component)

 public:
  std::string mainText;
  Handle<Text> promoText;
  void start() override;
};

class OpenUrl : public Component {
  LANTERN_TYPE(OpenUrl, Component)

 public:
  std::string url;
  // Opens `url` in the system's browser; a link that does not open is logged.
  void Open();
};

}  // namespace lantern
