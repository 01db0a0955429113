/*
 * Providers sit in one list that the registry owns and tokens watch weakly, so a token can outlive
 * its registry; resetting a token erases its entry by id.
 */
#include "platform/engine/services.h"

#include <algorithm>

namespace lantern {

struct ServiceToken::State {
  struct Entry {
    const void* key;
    void* impl;
    int id;
  };
  std::vector<Entry> entries;  // oldest first; few enough that a scan wins
  int next_id = 1;
};

ServiceToken& ServiceToken::operator=(ServiceToken&& o) noexcept {
  if (this != &o) {
    // Withdraws the old service first: once the id is overwritten, its entry could no longer be
    // found and erased.
    reset();
    state_ = std::move(o.state_);
    id_ = std::exchange(o.id_, 0);
  }
  return *this;
}

void ServiceToken::reset() {
  if (auto s = state_.lock()) std::erase_if(s->entries, [this](const State::Entry& e) { return e.id == id_; });
  state_.reset();
  id_ = 0;
}

ServiceRegistry::ServiceRegistry() : state_(std::make_shared<ServiceToken::State>()) {}
ServiceRegistry::~ServiceRegistry() = default;

ServiceToken ServiceRegistry::add(const void* key, void* impl) {
  if (!impl) return {};
  const int id = state_->next_id++;
  state_->entries.push_back({key, impl, id});
  return ServiceToken(state_, id);
}

void* ServiceRegistry::find(const void* key) const {
  const auto& e = state_->entries;
  // Newest first: with A then B under one key, B answers until it is erased, then A does.
  for (auto it = e.rbegin(); it != e.rend(); ++it)
    if (it->key == key) return it->impl;
  return nullptr;
}

}  // namespace lantern
