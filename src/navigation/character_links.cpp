#include "navigation/character_links.h"

namespace lantern {

namespace {
KeyWalletLink no_wallet;
}

CharacterLinks& character_links() {
  static CharacterLinks links{&no_wallet};
  return links;
}

void reset_character_links() { character_links() = CharacterLinks{&no_wallet}; }

}  // namespace lantern
