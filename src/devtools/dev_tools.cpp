/*
 * Checks that body parts return to their recorded pose, mirrors the log on screen and writes two
 * diagnostic lines. While the tester is enabled, a scene load records the local transforms of the
 * objects named Telo or telo, and CheckTransforms later compares the live ones with that list. For
 * the on-screen log, a listener queues messages under a mutex from whatever thread logs them, and
 * update copies the queue to the overlay and the label. Both listeners capture a bare this, so
 * on_disable has to remove them.
 */
#include "devtools/dev_tools.h"

#include <cmath>
#include <numbers>

#include "core/main_game_controller.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_world.h"
#include "platform/render/dev_overlay.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(LevelTesterTelo) {
  LANTERN_OP(CheckTransforms);
  LANTERN_OP(RecordStartingTransforms);
}
LANTERN_REGISTER(DebugLogGUI) { LANTERN_FIELD(logText); }
LANTERN_REGISTER(GravityLogger) {}
LANTERN_REGISTER(TesterDebug) { LANTERN_OP(StringDebug); }

// ---- transforms ------------------------------------------------------------

namespace {
// Applied to a vector, the product turns it by b first and then by a, so the arguments cannot be
// swapped.
Quaternion multiply(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
Quaternion about(float degrees, int axis) {
  // A quaternion holds half the angle, hence 360 and not 180: 90 degrees gives half = 0.785, and
  // both w and the axis part come to about 0.707.
  const float half = degrees * std::numbers::pi_v<float> / 360.0f;
  Quaternion q{0, 0, 0, std::cos(half)};
  (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(half);
  return q;
}
bool near(Vec3 a, Vec3 b) {
  const Vec3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f;
}
}  // namespace

Quaternion Quaternion::from_euler(Vec3 e) {
  // Z first, then X, then Y, as the transforms apply them.
  return multiply(about(e.y, 1), multiply(about(e.x, 0), about(e.z, 2)));
}

bool Quaternion::same_rotation(const Quaternion& o) const {
  // For unit quaternions this is the cosine of half the angle between them. At 1 degree apart it
  // is about 0.99996 and they differ; at 0.1 degree it is about 0.9999996 and they match.
  const float dot = x * o.x + y * o.y + z * o.z + w * o.w;
  return std::fabs(dot) >= 1 - 1e-6f;
}

TransformData TransformData::of(const GameObject& o) {
  // Local values are read, so a parent that moved does not count as a change of the child.
  return {o.local_position(), Quaternion::from_euler(o.local_euler()), o.local_scale()};
}

bool TransformData::same(const TransformData& o) const {
  return near(localPosition, o.localPosition) && localRotation.same_rotation(o.localRotation) &&
         near(localScale, o.localScale);
}

// ---- LevelTesterTelo -------------------------------------------------------

void LevelTesterTelo::on_enable() {
  listener_ = world().add_scene_loaded_listener([this](Scene&) { RecordStartingTransforms(); });
}

void LevelTesterTelo::on_disable() {
  if (listener_) world().remove_listener(listener_);
  listener_ = 0;
}

void LevelTesterTelo::RecordStartingTransforms() {
  startingTransforms.clear();
  world().visit_objects(true, [&](GameObject& o) {
    if (o.name() == "Telo" || o.name() == "telo") startingTransforms.emplace_back(Handle<GameObject>(&o), TransformData::of(o));
    return true;
  });
  log::info("LevelTester -> Recorded {0} starting transforms.", startingTransforms.size());
}

void LevelTesterTelo::CheckTransforms() {
  const MainGameController* main = MainGameController::Instance();
  const std::string timeline = main && main->LastTimeLine ? main->LastTimeLine->name() : std::string("none");
  for (const auto& [object, recorded] : startingTransforms) {
    // Its scene may have been unloaded since the recording.
    if (!object) continue;
    if (TransformData::of(*object).same(recorded)) continue;
    // The parent is named because the recorded objects were all found by the same name, which
    // would tell them apart poorly.
    const GameObject* parent = object->parent();
    log::warning("LevelTester -> Name: {0}, TimeLine: {1} ", parent ? parent->name() : std::string("none"), timeline);
  }
  log::info("LevelTester -> CheckTransforms completed");
}

// ---- DebugLogGUI -----------------------------------------------------------

void DebugLogGUI::on_enable() {
  {
    std::lock_guard lock(mutex_);
    entries_.clear();
    // Later messages go in front of it, so the text the label already held becomes the oldest
    // entry.
    if (logText && !logText->text().empty()) entries_.push_back(logText->text());
  }
  listener_ = log::add_listener([this](const std::string& text, const std::string&, LogType type) { take(text, type); });
}

void DebugLogGUI::on_disable() {
  if (listener_) log::remove_listener(listener_);
  listener_ = 0;
  DevOverlay::of(world()).set_panel({});
}

void DebugLogGUI::take(const std::string& text, LogType type) {
  std::lock_guard lock(mutex_);
  // The message is shown as written, never read as a pattern.
  if (type == LogType::Error || type == LogType::Exception) {
    // An error wipes what came before it and later messages stack above it: after a, b, error e
    // and c, the text reads c, then e in red.
    entries_.clear();
    entries_.push_back("<color=red>" + text + "</color>\n");
  } else {
    entries_.push_front(text + "\n");
    // The newest lines only: a whole run's log would grow without bound.
    if (entries_.size() > MaxLines) entries_.pop_back();
  }
  dirty_ = true;
}

void DebugLogGUI::update() {
  std::string shown;
  {
    // The text is built under the lock but shown after it is released: a message logged while
    // showing it would enter take, which locks the same non-recursive mutex.
    std::lock_guard lock(mutex_);
    if (!dirty_) return;
    dirty_ = false;
    for (const auto& e : entries_) shown += e;
  }
  // The panel must be set first, since the next line moves the string away.
  DevOverlay::of(world()).set_panel(shown);
  if (logText) logText->set_text(std::move(shown));
}

// ---- the log helpers -------------------------------------------------------

void GravityLogger::start() {
  const Vec2 g = PhysicsWorld::of(world()).gravity();
  log::info("Гравитация: x = {0}, y = {1}, z = {2}", g.x, g.y, 0.0f);
}

void TesterDebug::StringDebug(std::string text) { log::info("{0} -> {1}", game_object()->name(), text); }

}  // namespace lantern
