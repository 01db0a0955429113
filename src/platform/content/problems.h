#pragma once
// Problems found in content files. Each is logged as one error line
// "file:object/path: message" and loading goes on with what can load.
#include <string>
#include <vector>

namespace lantern {

struct ContentProblem {
  std::string file;    // relative to the content root
  std::string where;   // object path and field ("Door/InteractableObject._Point")
  std::string message;
  // One line, whatever the content it quotes holds.
  std::string line() const;
};

class ContentProblems {
 public:
  // Logs the problem as an error (unless quiet) and keeps it.
  void add(std::string file, std::string where, std::string message);
  const std::vector<ContentProblem>& all() const { return list_; }
  bool empty() const { return list_.empty(); }
  void set_quiet(bool q) { quiet_ = q; }

 private:
  std::vector<ContentProblem> list_;
  bool quiet_ = false;
};

}  // namespace lantern
