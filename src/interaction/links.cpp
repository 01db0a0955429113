/*
 * Keeps the shared analytics pointer, null until set, and forwards walk-and-interact requests
 * while a character is bound.
 */
#include "interaction/links.h"

#include "interaction/interactable_object.h"

namespace lantern {
namespace {
// Borrowed: nothing here deletes it.
InteractionAnalytics* g_analytics = nullptr;
}

InteractionAnalytics* interaction_analytics() { return g_analytics; }
void set_interaction_analytics(InteractionAnalytics* analytics) { g_analytics = analytics; }

void CharacterMovementAdapter::MoveAndInteract(PathPtr path, InteractableObject* target) {
  if (m_) m_->MoveAndInteract(std::move(path), target);
}

}  // namespace lantern
