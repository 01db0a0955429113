#pragma once
// The operating system's shell. Without a window nothing can open a link, so
// the null shell only logs what would have opened.
#include <string>

namespace lantern {

class SystemShell {
 public:
  virtual ~SystemShell() = default;
  // Opens a link in the system browser or store.
  virtual void open_url(const std::string& url);
  // The same, telling whether the link opened: false with the reason.
  virtual bool try_open_url(const std::string& url, std::string* why);
};

}  // namespace lantern
