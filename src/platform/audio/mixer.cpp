/*
 * Turns the lists of groups and exposed parameters into a linked tree and answers volume queries
 * from it. build() makes the tree on first need and returns at once afterwards; rebuild() discards
 * it first. Setting a parameter writes both its stored value and its group's volume, and gain()
 * multiplies up the parent links when asked, so a change needs no passing down.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(MixerGroupDef) {
  LANTERN_FIELD(name);
  LANTERN_FIELD(parent);
  LANTERN_FIELD(volume);
}

LANTERN_REGISTER(ExposedParameter) {
  LANTERN_FIELD(name);
  LANTERN_FIELD(group);
  LANTERN_FIELD(defaultValue);
}

LANTERN_REGISTER(Mixer) {
  LANTERN_FIELD(groups);
  LANTERN_FIELD(exposed);
}

LANTERN_REGISTER(MixerGroupRef) {
  LANTERN_FIELD(mixer);
  LANTERN_FIELD(group);
}

namespace {
// std::clamp would let NaN through, so NaN becomes silence here.
float clamp_db(float db) { return std::isnan(db) ? kMinDecibels : std::clamp(db, kMinDecibels, kMaxDecibels); }
}  // namespace

float decibels_to_gain(float db) {
  db = clamp_db(db);
  // -20 dB gives 0.1. The lowest level gives exactly 0 instead of the 0.0001 the formula would
  // leave.
  return db <= kMinDecibels ? 0.0f : std::pow(10.0f, db / 20.0f);
}

float gain_to_decibels(float gain) {
  return gain <= 0 ? kMinDecibels : clamp_db(20.0f * std::log10(gain));
}

void MixerGroup::set_volume(float db) { volume_ = clamp_db(db); }

float MixerGroup::gain() const {
  float g = 1;
  // Factors multiply along the chain: a group at -20 dB under a master at -20 dB gives 0.1 * 0.1 =
  // 0.01.
  for (const MixerGroup* p = this; p; p = p->parent_) g *= decibels_to_gain(p->volume_);
  return g;
}

void Mixer::build() const {
  if (rt_) return;
  rt_ = std::make_unique<Runtime>();
  auto make = [&](const std::string& n, float db) {
    auto g = std::make_unique<MixerGroup>();
    g->name_ = n;
    g->mixer_ = const_cast<Mixer*>(this);
    g->volume_ = clamp_db(db);
    rt_->groups.push_back(std::move(g));
  };
  auto find = [&](std::string_view n) -> MixerGroup* {
    for (auto& g : rt_->groups)
      if (g->name_ == n) return g.get();
    return nullptr;
  };
  float master_db = 0;
  for (const auto& d : groups)
    if (d.name == "Master") master_db = d.volume;
  // The master is made first, whether listed or not, because the code below takes groups[0] as the
  // root.
  make("Master", master_db);
  for (const auto& d : groups) {
    if (d.name.empty() || d.name == "Master") continue;
    if (find(d.name)) {
      log::warning("Mixer '{0}': group '{1}' is listed twice", name(), d.name);
      continue;
    }
    make(d.name, d.volume);
  }
  // Parents in a second pass, so a group may be listed before its parent.
  for (const auto& d : groups) {
    MixerGroup* g = find(d.name);
    if (!g || g == rt_->groups[0].get()) continue;
    MixerGroup* p = d.parent.empty() ? rt_->groups[0].get() : find(d.parent);
    if (!p) {
      log::warning("Mixer '{0}': group '{1}' has unknown parent '{2}'; it goes under Master", name(), d.name, d.parent);
      p = rt_->groups[0].get();
    }
    // Links made so far hold no cycle, so this walk ends. If A names B and B names A, A goes under
    // B first; then B's walk from A reaches B itself, and B is put under the master.
    for (MixerGroup* up = p; up; up = up->parent_)
      if (up == g) {  // a cycle: cut it at the master
        log::warning("Mixer '{0}': group '{1}' would be its own ancestor; it goes under Master", name(), d.name);
        p = rt_->groups[0].get();
        break;
      }
    g->parent_ = p;
  }
  // Defaults overwrite the volumes from `groups`: a group at -10 whose parameter defaults to 0
  // starts at 0. A value is stored even when the group is unknown, which keeps the indices in step
  // with `exposed`.
  for (const auto& e : exposed) {
    rt_->values.push_back(clamp_db(e.defaultValue));
    MixerGroup* g = find(e.group.empty() ? std::string_view("Master") : std::string_view(e.group));
    if (!g) log::warning("Mixer '{0}': exposed parameter '{1}' names unknown group '{2}'", name(), e.name, e.group);
    else g->volume_ = rt_->values.back();
  }
}

void Mixer::rebuild() {
  // Group pointers handed out earlier dangle after this, and parameters set since the last build
  // return to their defaults.
  rt_.reset();
  build();
}

MixerGroup* Mixer::find_group(std::string_view n) {
  build();
  if (n.empty()) return rt_->groups[0].get();
  for (auto& g : rt_->groups)
    if (g->name_ == n) return g.get();
  return nullptr;
}

MixerGroup& Mixer::master() {
  build();
  return *rt_->groups[0];
}

bool Mixer::set_float(std::string_view n, float value) {
  build();
  for (std::size_t i = 0; i < exposed.size(); ++i) {
    if (exposed[i].name != n) continue;
    // `values` has the size `exposed` had at build time, so a parameter added later needs
    // rebuild() before it is set or read.
    rt_->values[i] = clamp_db(value);
    if (MixerGroup* g = find_group(exposed[i].group)) g->volume_ = rt_->values[i];
    return true;
  }
  log::warning("Mixer '{0}': no exposed parameter '{1}'", name(), std::string(n));
  return false;
}

bool Mixer::get_float(std::string_view n, float& value) const {
  build();
  for (std::size_t i = 0; i < exposed.size(); ++i)
    if (exposed[i].name == n) {
      // This is the parameter's own value; a set_volume() on the group does not show here.
      value = rt_->values[i];
      return true;
    }
  log::warning("Mixer '{0}': no exposed parameter '{1}'", name(), std::string(n));
  return false;
}

bool Mixer::clear_float(std::string_view n) {
  for (const auto& e : exposed)
    if (e.name == n) return set_float(n, e.defaultValue);
  log::warning("Mixer '{0}': no exposed parameter '{1}'", name(), std::string(n));
  return false;
}

MixerGroup* MixerGroupRef::resolve() const {
  if (!mixer) return nullptr;
  return mixer->find_group(group);
}

}  // namespace lantern
