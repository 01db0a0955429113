/*
 * Escapes and logs each problem unless quiet, and keeps it either way; logging comes first because
 * the move into the list empties the strings.
 */
#include "platform/content/problems.h"

#include "platform/store/log.h"

namespace lantern {

std::string ContentProblem::line() const { return log::escape_control(file + ":" + where + ": " + message); }

void ContentProblems::add(std::string file, std::string where, std::string message) {
  ContentProblem p{std::move(file), std::move(where), std::move(message)};
  if (!quiet_) log::write(LogType::Error, p.line());
  list_.push_back(std::move(p));
}

}  // namespace lantern
