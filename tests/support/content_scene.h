#pragma once
// Opens a content tree for a test and attaches it to the world; a tree that
// does not open, or a scene that does not load cleanly, fails the test with
// the loader's own words and gives back null.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/content/content.h"
#include "platform/engine/world.h"

namespace lantern::testing {

inline std::unique_ptr<Content> open_content(const std::filesystem::path& root, World& world) {
  std::string why;
  auto content = Content::open(root, &why);
  if (!content) {
    ADD_FAILURE() << "content at " << root << " does not open: " << why;
    return nullptr;
  }
  content->attach(world);
  return content;
}

// open_content, then `scene` loaded without a problem.
inline std::unique_ptr<Content> open_scene(const std::filesystem::path& root, World& world, const std::string& scene) {
  auto content = open_content(root, world);
  if (!content) return nullptr;
  const bool loaded = content->load_scene(scene) != nullptr;
  if (!loaded || !content->problems().empty()) {
    ADD_FAILURE() << "scene " << scene << (loaded ? " loads with problems: " : " does not load: ")
                  << (content->problems().empty() ? std::string("no reason given")
                                                  : content->problems().all().front().line());
    return nullptr;
  }
  return content;
}

}  // namespace lantern::testing
