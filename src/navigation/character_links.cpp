/*
 * Keeps one shared set of links that starts with, and resets to, a do-nothing wallet, and matches
 * collider tags by substring.
 */
#include "navigation/character_links.h"

#include "platform/physics/collider2d.h"

namespace lantern {

namespace {
KeyWalletLink no_wallet;
}

CharacterLinks& character_links() {
  static CharacterLinks links{&no_wallet};
  return links;
}

void reset_character_links() { character_links() = CharacterLinks{&no_wallet}; }

bool tag_contains(const Collider2D* c, std::string_view what) {
  return c && c->tag().find(what) != std::string::npos;
}

}  // namespace lantern
