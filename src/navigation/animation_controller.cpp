/*
 * Feeds a state machine with the walk's velocity, plays facing, reaction and item states by name,
 * and handles start speed and idling. AnimationController looks up the movement once and reads its
 * velocity and side; StartSide_ is the facing shown on enable, and the one that names reactions
 * when the movement has no side. An item animation borrows the state machine: it pauses the walk,
 * adds objects, plays to the end, then restores the facing and lets the walk go on. The two small
 * components at the end work separately, each on its own object's state machine.
 */
#include "navigation/animation_controller.h"

#include "core/game_progress_manager.h"
#include "navigation/character_initer.h"
#include "navigation/character_movement.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/ui/input.h"

namespace lantern {

LANTERN_REGISTER(AnimationController) {
  LANTERN_FIELD(_MinDeltaTime);
  LANTERN_FIELD(_ObjectsAdder);
  LANTERN_OP(Initer);
  LANTERN_OP(SetSide);
  LANTERN_OP(SetStartSide);
  LANTERN_OP(UpdateSide);
  LANTERN_OP(SetAnimController);
  LANTERN_OP(StartMoving);
  LANTERN_OP(StopMoving);
  LANTERN_OP(Fear);
  LANTERN_OP(WrongAction);
}

void AnimationController::awake() {
  _Childs.clear();
  std::vector<GameObject*> open{game_object()};
  while (!open.empty()) {
    GameObject* o = open.back();
    open.pop_back();
    _Childs.emplace_back(o);
    // Children are pushed in reverse so that they pop in order: with children A and B, A and
    // everything below it come before B.
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) open.push_back(it->get());
  }
}

CharacterMovement* AnimationController::CharacterMove() {
  // A failed search is not remembered: each later call climbs the parents again, so a movement
  // added afterwards is found.
  if (!CharacterMove_) {
    for (GameObject* o = game_object(); o && !CharacterMove_; o = o->parent())
      CharacterMove_.reset(o->get_component<CharacterMovement>());
    if (!CharacterMove_) log::error("Animatoin Controller -> Get CharacterMovement");
  }
  return CharacterMove_.get();
}

StateMachine* AnimationController::Machine() const { return game_object()->get_component<StateMachine>(); }

void AnimationController::Initer() {
  CharacterMovement* move = CharacterMove();
  CharacterIniter* initer = move ? move->ValueIniter() : nullptr;
  if (std::shared_ptr<PlayerStart> entry = initer ? initer->Start() : nullptr) {
    if (entry->AnimController)
      if (StateMachine* m = Machine()) m->set_animation_set(entry->AnimController);
    if (entry->StartSide) {
      StartSide_ = entry->StartSide;
      SetPlayerSide(StartSide_);
    }
  }
  _Time = static_cast<float>(world().time().time());
}

void AnimationController::SetPlayerSide(const std::shared_ptr<PlayerSide>& side) {
  // isDisable starts true, so no side plays before the first on_enable; SetSide still stores the
  // side, and on_enable shows it then.
  if (!side || isDisable || !game_object()->active_in_hierarchy()) return;
  if (StateMachine* m = Machine()) m->play(side->AnimationName());
}

void AnimationController::SetSide(std::shared_ptr<PlayerSide> newSide) {
  StartSide_ = std::move(newSide);
  SetPlayerSide(StartSide_);
}

void AnimationController::SetStartSide(std::shared_ptr<PlayerSide> newSide) { SetSide(std::move(newSide)); }

void AnimationController::UpdateSide() {
  CharacterMovement* move = CharacterMove();
  if (move && move->CurrentSide()) SetPlayerSide(move->CurrentSide());
}

void AnimationController::SetAnimController(std::shared_ptr<AnimationSet> set) {
  if (!set) return;
  if (StateMachine* m = Machine()) m->set_animation_set(set);
  if (GameProgressManager* p = GameProgressManager::Manager()) p->PlayerData().Animator = set->name();
  SetPlayerSide(StartSide_);
}

void AnimationController::StartMoving() {
  if (StateMachine* m = Machine()) m->set_bool("IsMoving", true);
}

void AnimationController::StopMoving() {
  if (StateMachine* m = Machine()) m->set_bool("IsMoving", false);
  UpdateSide();
}

std::string AnimationController::side_name() const {
  CharacterMovement* move = CharacterMove_.get();
  if (move && move->CurrentSide()) return move->CurrentSide()->SideName;
  return StartSide_ ? StartSide_->SideName : std::string();
}

void AnimationController::Fear() {
  // Called for its effect: side_name is const and reads only the cached handle, so the search must
  // have run before it.
  CharacterMove();
  StateMachine* m = Machine();
  if (!m) return;
  m->set_float("MovementX", 0);
  m->set_float("MovementY", 0);
  m->set_bool("IsMoving", false);
  m->play(side_name() + "Fear");
}

void AnimationController::WrongAction() {
  CharacterMovement* move = CharacterMove();
  const float now = static_cast<float>(world().time().time());
  // The second reaction needs a first one: a first tap early in the game
  // plays the first.
  const int n = wrong_before_ && now - _LastWrongTime <= _MaxWrongTime ? 2 : 1;
  wrong_before_ = true;
  // Every tap restarts the window, so a chain of taps stays on the second reaction: taps at 10, 14
  // and 18 s play 1, 2 and 2, and one at 24 s plays 1 again.
  _LastWrongTime = now;
  const std::string side = side_name();
  if (StateMachine* m = Machine()) {
    m->set_float("MovementX", 0);
    m->set_float("MovementY", 0);
    m->set_bool("IsMoving", false);
  }
  log::info("WRONG ANIMATION: {0}Wrong {1}", side, n);
  if (StateMachine* m = Machine()) m->play(side + "Wrong " + std::to_string(n));
  if (move) move->Stop();
}

void AnimationController::SetItemAnim(const ItemAnimationData* data) {
  if (!data || !is_active_and_enabled()) return;
  // Two item animations must not drive the state machine at once; the new one repeats the pause
  // and set-up of the one it cuts off.
  if (item_anim_.running()) stop_routine(item_anim_);
  item_anim_ = start_routine(ItemAnimation(*data));
}

// Works on its own copy of the data, because the caller's may be gone after the first wait. The
// state machine is fetched anew after a wait for the same reason.
Routine AnimationController::ItemAnimation(ItemAnimationData data) {
  StartSide_ = data.Side;
  CharacterMovement* move = CharacterMove();
  if (move) move->Pause();
  StopMoving();
  StateMachine* m = Machine();
  if (m) m->set_enabled(false);
  if (ExtraObjectsAdder* adder = _ObjectsAdder.get()) {
    adder->RemoveUnnecessary(data);
    for (std::size_t i = 0; i < data.ObjectsPath.size() && i < data.NecesseryObjects.size(); ++i)
      adder->AddExtraObjects(data.ObjectsPath[i], data.NecesseryObjects[i]);
  }
  co_await next_frame();
  if ((m = Machine())) {
    m->set_enabled(true);
    m->rebind();
    m->play(data.AnimName);
  }
  // Gives play a frame to take effect; otherwise the loop below could still see the old state and
  // end at once.
  co_await next_frame();
  for (;;) {
    m = Machine();
    move = CharacterMove_.get();
    const bool ended = !m || !m->current_state().is(data.AnimName);
    // Waits until the animation has left its state and the walk has come to rest; a missing state
    // machine or movement does not hold it up.
    if (ended && (!move || nearly_equal(move->Velocity(), {}))) break;
    co_await next_frame();
  }
  if (ExtraObjectsAdder* adder = _ObjectsAdder.get())
    for (auto& objects : data.NecesseryObjects) adder->RemoveExtraObjects(objects);
  co_await next_frame();
  if ((m = Machine())) m->rebind();
  co_await next_frame();
  SetStartSide(data.Side);
  if ((move = CharacterMove_.get())) move->Continue();
}

void AnimationController::on_enable() {
  isDisable = false;
  StateMachine* m = Machine();
  if (m && m->enabled() && StartSide_) start_routine(ShowStartSide());
}

Routine AnimationController::ShowStartSide() {
  SetPlayerSide(StartSide_);
  co_await next_frame();
  SetPlayerSide(StartSide_);
}

void AnimationController::on_disable() {
  // Set before StopMoving, whose UpdateSide must not play a side on an object being disabled.
  isDisable = true;
  _LastVelocity = {};
  StopMoving();
}

void AnimationController::update() {
  CharacterMovement* move = CharacterMove();
  if (!move) return;
  const Vec2 v = move->Velocity();
  const float now = static_cast<float>(world().time().time());
  // A change that comes too early is not stored in _LastVelocity, so it still differs on the next
  // frame and is passed on once the wait is over.
  if (nearly_equal(v, _LastVelocity) || now - _Time < _MinDeltaTime) return;
  _Time = now;
  _LastVelocity = v;
  if (StateMachine* m = Machine()) {
    m->set_float("MovementX", v.x);
    m->set_float("MovementY", v.y);
  }
}

// ---- AnimatorIniter -----------------------------------------------------------------

LANTERN_REGISTER(AnimatorIniter) {
  LANTERN_FIELD(_InitSpeed);
  LANTERN_FIELD(_FramesForInit);
}

void AnimatorIniter::start() {
  if (StateMachine* m = game_object()->get_component<StateMachine>()) m->set_speed(_InitSpeed);
  start_routine(Settle());
}

Routine AnimatorIniter::Settle() {
  for (int i = 0; i < _FramesForInit; ++i) co_await next_frame();
  // Goes to 1, not back to whatever speed was set before start.
  if (StateMachine* m = game_object()->get_component<StateMachine>()) m->set_speed(1);
}

// ---- AfkChecker ---------------------------------------------------------------------

LANTERN_REGISTER(AfkChecker) { LANTERN_FIELD(_WaitTime); }

void AfkChecker::on_enable() { watch_ = start_routine(Watch()); }

void AfkChecker::on_disable() {
  if (watch_.running()) stop_routine(watch_);
}

Routine AfkChecker::Watch() {
  double since = world().time().time();
  for (;;) {
    StateMachine* m = game_object()->get_component<StateMachine>();
    const Vec2 pointer = Input::of(world()).pointer_position();
    if (!nearly_equal(pointer, _LastMousePos)) {
      _LastMousePos = pointer;
      if (m) m->set_bool("IsBack", true);
      since = world().time().time();
    } else if (world().time().time() - since >= _WaitTime) {
      if (m) {
        m->set_bool("IsAfk", true);
        m->set_bool("IsBack", false);
        m->set_integer("RandomAnim", world().random().range(0, 101));
      }
      co_await seconds(1);
      if ((m = game_object()->get_component<StateMachine>())) m->set_bool("IsAfk", false);
      // Counted from the end of the one-second pulse: with _WaitTime 60, idle animations start
      // about 61 s apart while the pointer rests.
      since = world().time().time();
    }
    co_await next_frame();
  }
}

}  // namespace lantern
