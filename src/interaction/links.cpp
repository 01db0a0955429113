#include "interaction/links.h"

namespace lantern {
namespace {
InteractionAnalytics* g_analytics = nullptr;
}

InteractionAnalytics* interaction_analytics() { return g_analytics; }
void set_interaction_analytics(InteractionAnalytics* analytics) { g_analytics = analytics; }

}  // namespace lantern
