#pragma once
// Mixers: a tree of groups (always a "Master" root) whose volumes, in
// decibels, scale every source routed into them, and named exposed
// parameters that set a group's volume from code ("Volume" in the game).
//
//   { "groups": [ { "name": "Sounds", "parent": "Master" } ],
//     "exposed": [ { "name": "Volume", "group": "Master", "defaultValue": 0 } ] }
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/asset.h"

namespace lantern {

class Mixer;

// Levels are kept within these decibels; the lowest one is silence.
inline constexpr float kMinDecibels = -80.0f;
inline constexpr float kMaxDecibels = 20.0f;
float decibels_to_gain(float db);
float gain_to_decibels(float gain);

struct MixerGroupDef {
  LANTERN_STRUCT(MixerGroupDef)
  std::string name;
  std::string parent;  // empty: under "Master"
  float volume = 0;    // decibels
};

struct ExposedParameter {
  LANTERN_STRUCT(ExposedParameter)
  std::string name;
  std::string group;       // whose volume the parameter sets; empty: "Master"
  float defaultValue = 0;  // decibels
};

class MixerGroup {
 public:
  const std::string& name() const { return name_; }
  Mixer& mixer() const { return *mixer_; }
  MixerGroup* parent() const { return parent_; }
  float volume() const { return volume_; }  // decibels
  void set_volume(float db);
  // Linear factor of this group and all groups above it.
  float gain() const;

 private:
  friend class Mixer;
  std::string name_;
  Mixer* mixer_ = nullptr;
  MixerGroup* parent_ = nullptr;
  float volume_ = 0;
};

class Mixer : public Asset {
  LANTERN_TYPE(Mixer, Asset)

 public:
  std::vector<MixerGroupDef> groups;
  std::vector<ExposedParameter> exposed;

  Mixer() = default;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // An exposed parameter's value in decibels. Unknown names are logged and
  // answer false.
  bool set_float(std::string_view name, float value);
  bool get_float(std::string_view name, float& value) const;
  // Back to the parameter's default.
  bool clear_float(std::string_view name);

  MixerGroup* find_group(std::string_view name);
  MixerGroup& master();
  // Rebuilds the group tree from `groups` (after the fields changed).
  void rebuild();

 private:
  void build() const;
  struct Runtime {
    std::vector<std::unique_ptr<MixerGroup>> groups;  // [0] is the master
    std::vector<float> values;                        // parallel to `exposed`
  };
  mutable std::unique_ptr<Runtime> rt_;
};

// A designer field naming one group of a mixer asset.
struct MixerGroupRef {
  LANTERN_STRUCT(MixerGroupRef)
  std::shared_ptr<Mixer> mixer;
  std::string group;  // empty: the master group

  MixerGroup* resolve() const;  // null without a mixer or for an unknown group
  explicit operator bool() const { return mixer != nullptr; }
};

}  // namespace lantern
