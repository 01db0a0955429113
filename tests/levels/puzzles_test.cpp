// Close-up puzzles: the safe and its lamp, the ring of eight, the neighbour
// board, the door row, the figure with arrows, the swords, the dials and the
// timed buttons.
#include "level_fixture.h"

#include "audio/sound_players.h"
#include "platform/audio/sound_source.h"
#include "levels/combination_puzzles.h"
#include "levels/sequence_puzzles.h"
#include "platform/audio/sound_clip.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/render/renderers.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

// Both ends are included, so numbered("", 1, 8) gives "1" to "8". A from above to gives an empty
// list.
std::vector<std::string> numbered(const std::string& prefix, int from, int to, const std::string& suffix = "") {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(prefix + std::to_string(i) + suffix);
  return out;
}

class Puzzles : public LevelWorld {
 protected:
  // Writes the field directly instead of calling SetValue, so the starting text is in place before
  // the puzzle that refers to it is used.
  State* state(const std::string& name, const std::string& value) {
    auto* s = world->create_object(name, scene)->add_component<State>();
    s->value_ = value;
    return s;
  }
  // Wires the whole safe inside one construction span. Tests run frames before they click, and
  // until those frames a reference can still be taken away to see how the safe starts without it.
  Safe* make_safe(const std::string& right) {
    world->begin_construction();
    GameObject* o = world->create_object("Safe", scene);
    AnimNames names{{"IsOpen", "IsLamped"}, {"LampState"}, {}, numbered("GoloKnop", 1, 9)};
    // Each knob needs two states, one for switched on and one for switched off: the ninth shows
    // "GoloKnop9" or "GoloKnop9 Otkl". Leaving these out would give the safe no state to show when
    // a knob goes off.
    for (const std::string& s : numbered("GoloKnop", 1, 9, " Otkl")) names.states.push_back(s);
    safe_anim = machine(o, names);
    auto* s = o->add_component<Safe>();
    s->doors.reset(state("SafeDoor", "Closed"));
    s->_SaveObject.reset(saver("SafeCode"));
    for (int k = 0; k < 9; ++k) s->_Buttons.emplace_back(world->create_object("Knob", scene)->add_component<SpriteRenderer>());
    s->_RightCombination = right;
    s->_OpenEvent.add_listener([this] { ++opened; });
    world->end_construction();
    return s;
  }
  // Reads what the player would see rather than the safe's own text. The first digit belongs to
  // button 1, so the result can be compared directly with _CurrentCombination.
  std::string shown(const Safe& s) {
    std::string out;
    for (auto& b : s._Buttons) out += b->enabled() ? '1' : '0';
    return out;
  }
  // The start text is the ring's own fallback. A test may still give the saver a text after this
  // returns and before the first frame, and the ring then restores from it.
  MechPuzzle_21* make_ring(const std::string& start) {
    world->begin_construction();
    GameObject* o = world->create_object("Ring", scene);
    ring_anim = machine(o, {numbered("", 1, 8), {"Light"}, {}, {"Connected"}});
    auto* r = o->add_component<MechPuzzle_21>();
    r->_ButtonsState.reset(saver("Ring"));
    r->_Buttons = start;
    r->_FinishEvent.add_listener([this] { ++finished; });
    world->end_construction();
    return r;
  }
  // Builds the ring's text from the eight bools of the state machine, so a test can see that the
  // animation agrees with _Buttons and not just that the text changed.
  std::string ring_params() {
    std::string out;
    for (int k = 1; k <= 8; ++k) out += ring_anim->get_bool(std::to_string(k)) ? '1' : '0';
    return out;
  }

  StateMachine* safe_anim = nullptr;
  StateMachine* ring_anim = nullptr;
  int opened = 0, finished = 0;
};

TEST_F(Puzzles, TheSafeRestoresOnlyAWholeCombination) {
  struct Case {
    std::string saved, combination;
  };
  // The length has to be exactly nine, so four digits, ten digits and an empty text each give nine
  // zeros. Within a text of nine, a character other than 1 counts as 0 in its place: "1x000000Z"
  // becomes "100000000".
  const std::vector<Case> cases = {
      {"0101", "000000000"},        {"110000001", "110000001"}, {"1x000000Z", "100000000"},
      {"1000000011", "000000000"},  {"", "000000000"},
  };
  Safe* s = make_safe("100000001");
  world->run_frames(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    s->_SaveObject->SetState(c.saved);
    // Starts from nine ones, which no case expects, so a refused text that merely left the old
    // combination alone would fail the test.
    s->_CurrentCombination = "111111111";
    // Init only schedules the restore. The combination has to stay as it was until the delay is
    // over, and the single frame below has to be enough to pass it.
    s->Init();
    EXPECT_EQ(s->_CurrentCombination, "111111111") << "not before 0.1 s";
    world->run_frames(1);
    EXPECT_EQ(s->_CurrentCombination, c.combination);
    EXPECT_EQ(shown(*s), c.combination);
  }
}

TEST_F(Puzzles, TheSafeOpensOnlyOnAClickAfterTheLamp) {
  Safe* s = make_safe("100000001");
  world->run_frames(2);
  s->ClickButton(1);
  EXPECT_EQ(safe_anim->current_state_name(), "GoloKnop1");
  // Button 1 gave "100000000" and this adds the ninth digit, so the combination already equals the
  // target. The attempt is made and logged, and just the missing lamp keeps the safe shut.
  s->ClickButton(9);
  EXPECT_EQ(s->_CurrentCombination, "100000001");
  EXPECT_TRUE(logged("TryOPen -> Comb 100000001, IsLamp: false, door: Closed "));
  EXPECT_EQ(opened, 0) << "no lamp yet";
  // Fitting the lamp sets its flag without trying the combination, although that is already right.
  // A further click is needed, and the click on 9 below first breaks the match before another
  // restores it.
  s->SetLamp();
  EXPECT_TRUE(safe_anim->get_bool("IsLamped"));
  EXPECT_EQ(opened, 0) << "fitting the lamp tries nothing";

  s->ClickButton(9);
  EXPECT_EQ(safe_anim->current_state_name(), "GoloKnop9 Otkl");
  EXPECT_EQ(shown(*s), "100000000");
  s->ClickButton(9);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(stored("SafeCode"), "100000001");

  // With the door marked open, two clicks take button 9 off and put it back. The combination
  // matches a second time with the lamp fitted, so the door's state is what holds the event back.
  s->doors->SetValue("Opened");
  s->ClickButton(9);
  s->ClickButton(9);
  EXPECT_EQ(opened, 1) << "an open safe opens no more";
  // Buttons are counted from 1 to 9. Numbers outside that range are ignored quietly: the
  // combination stays and no error is logged, unlike the ring, which reports a bad position.
  for (int outside : {0, 10, -3}) s->ClickButton(outside);
  EXPECT_EQ(s->_CurrentCombination, "100000001");
  EXPECT_EQ(errors(), 0u);

  // The lamp steps through three states and wraps: from 0 it goes to 1, 2, 0 and then 1 again.
  for (int expected : {1, 2, 0, 1}) {
    s->SetNextLampState();
    EXPECT_EQ(safe_anim->get_integer("LampState"), expected);
  }
}

TEST_F(Puzzles, TheSafeWarnsOfATargetItCanNeverReachAndRefusesAShortCombination) {
  Safe* s = make_safe("10001");
  world->run_frames(2);
  EXPECT_TRUE(logged("Safe Safe: _RightCombination \"10001\" is not nine digits 0 or 1, the safe can never open"));
  // Four digits leave no sixth place to flip, so the click must leave the text untouched. The
  // error count covers the whole test, which allows one error for the bad target and this click
  // together.
  s->_CurrentCombination = "1010";
  s->ClickButton(6);
  EXPECT_EQ(s->_CurrentCombination, "1010");
  EXPECT_EQ(errors(), 1u);

}

TEST_F(Puzzles, ASafeWithoutASaverBorrowsNoOther) {
  Safe* s = make_safe("101010101");
  ObjectProgressManager* own = s->_SaveObject.get();
  // The saver's object stays in the scene and only the reference goes. The safe must report the
  // gap rather than search the scene, because a borrowed saver would overwrite another object's
  // record.
  s->_SaveObject.reset();  // before its start: the scene still holds a saver it could take
  world->run_frames(2);
  s->ClickButton(2);
  EXPECT_EQ(s->_CurrentCombination, "010000000");
  EXPECT_TRUE(logged("Safe Safe: _SaveObject is not set"));
  EXPECT_EQ(own->State(), "");
  EXPECT_EQ(stored("SafeCode"), "");
}

TEST_F(Puzzles, TheRingFlipsAButtonWithBothNeighbours) {
  MechPuzzle_21* r = make_ring("00000000");
  world->run_frames(2);
  // Positions count from 1 and the ring closes on itself, so button 1 flips 8, 1 and 2. Button 8
  // then flips 7, 8 and 1, which turns "11000001" into "01000010".
  r->SwitchButton(1);
  EXPECT_EQ(r->_Buttons, "11000001");
  EXPECT_EQ(ring_params(), "11000001");
  r->SwitchButton(8);
  EXPECT_EQ(r->_Buttons, "01000010");
  EXPECT_EQ(ring_params(), "01000010");
  EXPECT_EQ(stored("Ring"), "01000010");

  // Four bad inputs, four errors: positions 0 and 9, a text of three digits, and a single button
  // beyond the ring. None of them may change the ring.
  for (int off : {0, 9}) r->SwitchButton(off);
  r->SetButtons("111");
  r->SetButton(9, "1");
  EXPECT_EQ(r->_Buttons, "01000010");
  EXPECT_EQ(errors(), 4u);
  // SetButton writes one position and leaves the neighbours alone, unlike SwitchButton: only the
  // third digit of "01000010" changes.
  r->SetButton(3, "1");
  EXPECT_EQ(r->_Buttons, "01100010");
}

TEST_F(Puzzles, TheRingRestoresAWholeRingElseItsOwnAndFinishesOnce) {
  struct Case {
    std::string saved, ring;
  };
  // A text of the wrong length is dropped and the ring keeps its own start. One of eight
  // characters is taken whole, with anything but 1 read as 0, so "1111x111" becomes "11110111".
  for (const Case& c : std::vector<Case>{{"0101", "00000011"}, {"1111x111", "11110111"}, {"", "00000011"}}) {
    SCOPED_TRACE(c.saved);
    MechPuzzle_21* r = make_ring("00000011");
    // The text has to reach the saver before the first frame, since the ring restores when it
    // starts.
    r->_ButtonsState->SetState(c.saved);
    world->run_frames(2);
    EXPECT_EQ(r->_Buttons, c.ring);
    EXPECT_EQ(ring_params(), c.ring);
    world->destroy(r->game_object());
    world->step();
  }

  MechPuzzle_21* r = make_ring("10111111");
  // The savers of the cases above share this one's name. An empty text makes the ring fall back to
  // its own start, whatever they left behind.
  r->_ButtonsState->SetState("");
  world->run_frames(2);
  EXPECT_EQ(finished, 0);
  r->SwitchButton(1);  // 8, 1 and 2: "01111110"
  r->SwitchButton(8);  // 7, 8 and 1: "11111101"
  r->SwitchButton(7);  // 6, 7 and 8: "11111010"
  EXPECT_EQ(r->_Buttons, "11111010");
  // The ring is completed twice with frames in between, so a finish that fires late or fires again
  // would show in the count.
  r->SetButtons("11111111");
  world->run_frames(5);
  r->SetButtons("11111111");
  world->run_frames(5);
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(r->_IsFinished);
}

TEST_F(Puzzles, TheRingsLightNeverGoesBelowZero) {
  MechPuzzle_21* r = make_ring("00000000");
  world->run_frames(2);
  // With the light at 0 a removal cannot lower it, yet the "Connected" state is still entered. The
  // calls after it go 1, 2, 1, so the ignored removal leaves no debt behind.
  r->RemoveConnection();
  EXPECT_EQ(r->Light(), 0);
  EXPECT_EQ(ring_anim->current_state_name(), "Connected");
  r->AddConnection();
  r->AddConnection();
  r->RemoveConnection();
  EXPECT_EQ(r->Light(), 1);
  EXPECT_EQ(ring_anim->get_integer("Light"), 1);
}

TEST_F(Puzzles, TouchingButtonsAreNeighboursAndTheBoardIsDoneOnce) {
  auto on = std::make_shared<SoundClip>(), off = std::make_shared<SoundClip>();
  world->begin_construction();
  GameObject* board_object = world->create_object("Board", scene);
  auto* board = board_object->add_component<Puzzle_20>();
  int done = 0;
  board->_DoneEvent.add_listener([&] { ++done; });
  std::vector<PuzzleButton_20*> b;
  // The board is done when its buttons are up. Only the last one starts up, so the board is not
  // done at the outset.
  const bool up[] = {false, false, true};
  for (int i = 0; i < 3; ++i) {
    GameObject* o = world->create_object("Button" + std::to_string(i), board_object);
    // Centres are 1 apart and boxes 1.2 wide, so adjacent ones overlap by 0.2 while the outer two
    // stay 0.8 apart. That gives 1, 2 and 1 neighbours; a width above 2 would join the ends as
    // well.
    o->set_position({static_cast<float>(i), 0, 0});
    machine(o, {{"IsUp"}, {}, {}, {}});
    auto* box = o->add_component<BoxCollider2D>();
    box->set_size({1.2f, 1.2f});
    // As triggers on kinematic bodies the boxes report their overlap without being pushed apart or
    // falling, which would change who touches whom.
    box->set_trigger(true);
    o->add_component<Rigidbody2D>()->set_body_type(BodyType2D::Kinematic);
    auto* button = o->add_component<PuzzleButton_20>();
    button->_IsUp = up[i];
    button->_AudioPlay.reset(o->add_component<AudioPlay>());
    button->_TurningOnClip = on;
    button->_TurningOffClip = off;
    b.push_back(button);
  }
  world->end_construction();
  // Neighbours come from physics contacts, so frames have to pass before the lists can be counted.
  // The board's own list is not filled by the test either.
  world->run_frames(4);
  ASSERT_EQ(board->_Buttons.size(), 3u);
  EXPECT_EQ(b[0]->_NearButtons.size(), 1u);
  EXPECT_EQ(b[1]->_NearButtons.size(), 2u);
  EXPECT_EQ(b[2]->_NearButtons.size(), 1u);
  EXPECT_TRUE(b[2]->animator()->get_bool("IsUp")) << "the start position is shown";
  EXPECT_EQ(done, 0);

  b[1]->OnClick();  // down -> up, and both neighbours flip: up, up, down
  // Yields the clip only while the source is playing, so a clip that is merely assigned does not
  // pass for a sound.
  auto heard = [&](int i) { return b[i]->_AudioPlay->_AudioSource->is_playing() ? b[i]->_AudioPlay->_AudioSource->get_clip() : nullptr; };
  EXPECT_EQ(heard(1), on) << "the clicked button sounds, turning on";
  EXPECT_EQ(heard(0), nullptr) << "a flipped neighbour is silent";
  b[2]->OnClick();  // down -> up, with the middle one: up, down, up
  EXPECT_EQ(heard(2), on);
  b[0]->OnClick();  // up -> down, with the middle one: down, up, up
  EXPECT_EQ(heard(0), off);
  world->run_frames(3);
  EXPECT_EQ(done, 0);
  // SwitchState flips this button alone. With the board at down, up, up that completes it, whereas
  // OnClick would also have put the middle one down.
  b[0]->SwitchState();
  world->run_frames(3);
  EXPECT_EQ(done, 1);
  // Two clicks cancel out: the first breaks the finished board and the second makes it complete
  // again, which would raise the event anew if the check were still running.
  b[0]->OnClick();
  b[0]->OnClick();
  world->run_frames(3);
  EXPECT_EQ(done, 1) << "the check stops once done";
}

class DoorRow : public Puzzles {
 protected:
  void SetUp() override {
    Puzzles::SetUp();
    world->begin_construction();
    GameObject* o = world->create_object("Row", scene);
    row = o->add_component<Puzzle_27>();
    row->_DoorState.reset(state("RowState", "Closed"));
    GameObject* l = world->create_object("Lamps", scene);
    lamps_anim = machine(l, {{}, {"ActiveLamp"}, {}, {}});
    row->_Light.reset(l->add_component<PuzzleLights_27>());
    // A right move sets a door to 1 and a left move to -1, so this row is solved by right, left,
    // right. Zero means not yet set.
    for (int correct : {1, -1, 1}) {
      GameObject* d = world->create_object("Door", scene);
      machine(d, {{}, {"State"}, {}, {}});
      auto* door = d->add_component<PuzzleDoor_27>();
      door->_CorrectState = correct;
      row->_Doors.emplace_back(door);
    }
    world->end_construction();
    world->step();
  }
  // Also checks that each door's state machine shows the same number as its field, so every
  // comparison made through this helper covers both.
  std::vector<int> doors() {
    std::vector<int> out;
    for (auto& d : row->_Doors) {
      EXPECT_EQ(d->animator()->get_integer("State"), d->State);
      out.push_back(d->State);
    }
    return out;
  }
  Puzzle_27* row = nullptr;
  StateMachine* lamps_anim = nullptr;
};

// The active lamp is the door index plus one: 1 before the first move, 2 after it, and 4 once the
// index has reached 3 and the row is finished.
TEST_F(DoorRow, SetsDoorsInTurnAndStopsAfterTheLast) {
  EXPECT_EQ(lamps_anim->get_integer("ActiveLamp"), 1);
  row->DoorRight();
  EXPECT_EQ(lamps_anim->get_integer("ActiveLamp"), 2);
  row->DoorLeft();
  row->DoorRight();
  EXPECT_EQ(row->_DoorState->Value(), "Opened");
  EXPECT_EQ(row->_DoorIndex(), 3);
  row->DoorLeft();
  EXPECT_EQ(doors(), (std::vector<int>{1, -1, 1})) << "a finished row takes no more moves";
  EXPECT_EQ(lamps_anim->get_integer("ActiveLamp"), 4);

  row->Reset();
  EXPECT_EQ(doors(), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(lamps_anim->get_integer("ActiveLamp"), 1);
  EXPECT_EQ(row->_DoorState->Value(), "Closed");
  // Three left moves give -1, -1, -1 against 1, -1, 1. The row is full but wrong, so it stays
  // closed.
  for (int i = 0; i < 3; ++i) row->DoorLeft();
  EXPECT_EQ(row->_DoorState->Value(), "Closed");
}

TEST_F(DoorRow, TheRestoreOpensTheRowAndSaysSo) {
  // Sets the doors to their correct states without any moves, and leaves the index, the lamp and
  // the row's state just as a solved row would.
  row->SetDoorsOpen();
  EXPECT_EQ(doors(), (std::vector<int>{1, -1, 1}));
  EXPECT_EQ(row->_DoorIndex(), 3);
  EXPECT_EQ(lamps_anim->get_integer("ActiveLamp"), 4);
  EXPECT_EQ(row->_DoorState->Value(), "Opened");
}

class Figure : public Puzzles {
 protected:
  void SetUp() override {
    Puzzles::SetUp();
    world->begin_construction();
    GameObject* o = world->create_object("Figure", scene);
    AnimNames names{{"IsArrow_1", "IsArrow_2", "IsArrow_3", "IsSword", "Solved"}, {}, {}, {}};
    for (const char* part : {"Telo ", "Golova ", "Korona "})
      for (const char* side : {"Left", "Right"}) {
        names.states.push_back(std::string(part) + side);
        names.states.push_back(std::string(part) + side + " Start");
      }
    anim = machine(o, names);
    figure = o->add_component<Puzzle12>();
    // One listener body serves five events, so the name is chosen by comparing addresses and
    // copied into the listener. The names land in one list, which keeps the order in which the
    // events fire.
    for (auto* e : {&figure->_arrow1, &figure->_arrow3, &figure->_arrow13, &figure->_noArrow, &figure->soled}) {
      const std::string name = e == &figure->_arrow1    ? "arrow1"
                               : e == &figure->_arrow3  ? "arrow3"
                               : e == &figure->_arrow13 ? "arrow13"
                               : e == &figure->_noArrow ? "noArrow"
                                                        : "solved";
      e->add_listener([this, name] { outcome.push_back(name); });
    }
    world->end_construction();
    world->step();
  }
  StateMachine* anim = nullptr;
  Puzzle12* figure = nullptr;
  std::vector<std::string> outcome;
};

TEST_F(Figure, StuckArrowsShowTheAttemptButHoldThePart) {
  EXPECT_TRUE(anim->get_bool("IsArrow_2"));
  figure->TryMoveHead();
  EXPECT_EQ(anim->current_state_name(), "Golova Right Start");
  EXPECT_FALSE(figure->Golova);
  figure->TryMoveBody();
  EXPECT_FALSE(figure->Telo);
  // Both arrows are released here, yet the body stays until the sword is released too. Arrow 2 is
  // left stuck throughout and holds neither the body nor the crown.
  figure->SwitchArrow1();
  figure->SwitchArrow3();
  figure->TryMoveBody();
  EXPECT_FALSE(figure->Telo) << "the sword still holds the body";
  figure->SwitchSword();
  figure->TryMoveBody();
  EXPECT_TRUE(figure->Telo);
  figure->TryMoveBody();
  EXPECT_EQ(anim->current_state_name(), "Telo Left Start");
  EXPECT_FALSE(figure->Telo);
  figure->TryMoveCrown();
  EXPECT_EQ(anim->current_state_name(), "Korona Right");
  EXPECT_TRUE(figure->Korona);
}

TEST_F(Figure, TheArrowsStuckAtTheEndPickTheOutcome) {
  struct Case {
    bool arrow1, arrow3;
    const char* outcome;
  };
  for (const Case& c : std::vector<Case>{{true, true, "arrow13"}, {true, false, "arrow1"}, {false, true, "arrow3"}, {false, false, "noArrow"}}) {
    SCOPED_TRACE(c.outcome);
    // One figure serves all four cases, so the solved flag, the parts and the arrows are cleared
    // by hand; a figure still marked as solved would refuse the moves.
    figure->isSolved = false;
    figure->Telo = figure->Golova = figure->Korona = false;
    figure->IsArrow_1 = figure->IsArrow_2 = figure->IsArrow_3 = figure->IsSword = false;
    outcome.clear();
    // Body and head move while nothing is stuck. Switching the arrows first would hold them in
    // place and the figure could never be completed. The crown moves last, as these arrows do not
    // hold it.
    figure->TryMoveBody();
    figure->TryMoveHead();
    if (c.arrow1) figure->SwitchArrow1();
    if (c.arrow3) figure->SwitchArrow3();
    figure->SwitchArrow2();  // arrow 2 and the sword do not count
    world->step();
    EXPECT_TRUE(outcome.empty()) << "the crown still faces left";
    figure->TryMoveCrown();
    world->run_frames(3);
    // The general event comes first and exactly one outcome follows. Arrows 1 and 3 together give
    // "arrow13" alone, not the two single outcomes as well.
    EXPECT_EQ(outcome, (std::vector<std::string>{"solved", c.outcome}));
    EXPECT_TRUE(anim->get_bool("Solved"));
    figure->SwitchArrow1();
    figure->TryMoveCrown();
    EXPECT_EQ(figure->IsArrow_1, c.arrow1) << "a solved figure takes no more moves";
    EXPECT_TRUE(figure->Korona);
  }
}

class Swords : public Puzzles {
 protected:
  void SetUp() override {
    Puzzles::SetUp();
    world->begin_construction();
    GameObject* o = world->create_object("Statue", scene);
    anim = machine(o, {{"Sword_1", "Sword_2", "Sword_3"}, {}, {}, {}});
    statue = o->add_component<Statue_34>();
    statue->_StatueState.reset(state("Code", "000"));
    world->end_construction();
    world->step();
    // Changes made while the statue is set up and started are dropped, so the test counts only
    // what the swords publish.
    changes = 0;
  }
  StateMachine* anim = nullptr;
  Statue_34* statue = nullptr;
};

TEST_F(Swords, ASwordPublishesItsCodeOnceAndTheRestoreOnlyRaises) {
  statue->SetSword2(true);
  EXPECT_EQ(statue->_StatueState->Value(), "010");
  EXPECT_EQ(changes, 1);
  statue->SetSword2(true);
  EXPECT_EQ(changes, 1) << "the same state publishes nothing";
  EXPECT_TRUE(anim->get_bool("Sword_2"));

  // The restored code is stored as given, but its zeros do not lower swords. Sword 2 therefore
  // stays up while its digit reads 0, and lowering sword 1 next turns "100" into "000", not "010".
  statue->SetSwords("100");
  EXPECT_EQ(statue->_StatueState->Value(), "100");
  EXPECT_TRUE(statue->Sword_1);
  EXPECT_TRUE(statue->Sword_2) << "the restore never lowers a sword";
  statue->SwitchSword1();
  EXPECT_EQ(statue->KnifeStates(), "000");
  EXPECT_FALSE(anim->get_bool("Sword_1"));

  const int before = changes;
  // One digit cannot describe three swords. The text is refused with an error before anything
  // changes, so no change is published either.
  statue->SetSwords("1");
  EXPECT_EQ(errors(), 1u);
  EXPECT_EQ(statue->KnifeStates(), "000");
  EXPECT_EQ(changes, before);
}

TEST_F(Puzzles, DialsCompleteAtTheirTargetAndStartOverWhenReopened) {
  world->begin_construction();
  GameObject* o = world->create_object("MusicBox", scene);
  StateMachine* anim = machine(o, {{}, {"Left", "Right"}, {}, {}});
  auto* box = o->add_component<MusicBox>();
  int complete = 0;
  box->_CompleteEvent.add_listener([&] { ++complete; });
  world->end_construction();
  world->step();
  // The target is Left at 3 and Right at 2. The first right touch gives 3 and 1, which is not
  // enough, and the second completes it.
  for (int i = 0; i < 3; ++i) box->TouchLeft();
  box->TouchRight();
  EXPECT_EQ(complete, 0);
  box->TouchRight();
  EXPECT_EQ(complete, 1);
  EXPECT_TRUE(logged("TOCH RIGHT"));
  EXPECT_EQ(anim->get_integer("Left"), 3);
  EXPECT_EQ(anim->get_integer("Right"), 2);
  box->TouchRight();
  box->TouchLeft();
  EXPECT_EQ(complete, 1);
  EXPECT_EQ(box->Left, 0) << "3 wraps to 0";

  // Closing and reopening the object clears the dials and the state machine together. Right stood
  // at 3 after three touches, so its zero can only come from starting over.
  o->set_active(false);
  o->set_active(true);
  world->step();
  EXPECT_EQ(box->Right, 0);
  EXPECT_EQ(anim->get_integer("Right"), 0) << "the state machine starts over with its object";
  box->ResetTouch();
  EXPECT_EQ(anim->get_integer("Left"), 0);
}

TEST_F(Puzzles, TimedButtonsRefreshWhileNoRuleMatchesThenSolve) {
  world->begin_construction();
  GameObject* o = world->create_object("Timed", scene);
  StateMachine* anim = machine(o, {{"IsCharged", "IsAppeared"}, {}, {}, {"A Click", "A Refresh", "B Click", "B Refresh"}});
  auto* puzzle = o->add_component<Puzzle_31>();
  auto* checker = o->add_component<StatesChecker>();
  State* power = state("Power", "Off");
  checker->_StatesForCheck.emplace_back(power);
  checker->_TargetValues = {"On\nnone"};
  // Rules, events and clips are parallel lists, so each needs one entry for the single rule. This
  // rule matches once Power is "On".
  checker->_TargetEvents.resize(1);
  checker->_Clips.resize(1);
  int solved = 0;
  checker->_TargetEvents[0].add_listener([&] { ++solved; });
  // A button's name is both the key for ClickButton and the start of its animation states, so
  // clicking "A" plays "A Click".
  for (const char* name : {"A", "B"}) {
    auto* b = world->create_object(name, o)->add_component<PuzzleButton_31>();
    b->_Name = name;
    puzzle->_Buttons.emplace_back(b);
  }
  world->end_construction();
  world->step();
  PuzzleButton_31& a = *puzzle->_Buttons[0];
  PuzzleButton_31& b = *puzzle->_Buttons[1];

  puzzle->ClickButton("A");
  EXPECT_EQ(anim->current_state_name(), "A Click");
  EXPECT_TRUE(a.IsClicked());
  EXPECT_FALSE(a.IsRefreshed());
  puzzle->ClickButton("B");
  puzzle->ClickButton("A");  // not refreshed: nothing
  EXPECT_EQ(anim->current_state_name(), "B Click");
  // With both buttons ready the rules are checked, but Power is "Off". The puzzle goes on instead
  // of ending, which is what makes the second round possible.
  for (const char* n : {"A", "B"}) puzzle->SetReadyButton(n);
  world->run_frames(3);
  EXPECT_EQ(solved, 0) << "no rule matches while the power is off";

  // Waiting leads back to a fresh button: one step later the clicked, ready and waiting flags are
  // down and the button can be clicked again.
  for (const char* n : {"A", "B"}) puzzle->StartWainitgButton(n);
  world->step();
  EXPECT_FALSE(a.IsClicked());
  EXPECT_TRUE(b.IsRefreshed());
  EXPECT_FALSE(b.IsReady());
  EXPECT_FALSE(b.IsWaiting());

  power->SetValue("On");
  puzzle->ClickButton("A");
  puzzle->ClickButton("B");
  puzzle->SetReadyButton("A");
  world->step();
  EXPECT_EQ(solved, 0) << "every button must be ready";
  puzzle->SetReadyButton("B");
  world->run_frames(3);
  EXPECT_EQ(solved, 1) << "once, and the check ends";
  EXPECT_TRUE(logged("A"));

  // An unknown name and an empty one each log an error, which gives the two counted below.
  puzzle->ClickButton("C");
  puzzle->RefreshButton("");
  EXPECT_EQ(errors(), 2u);
  puzzle->Charge();
  puzzle->Appear();
  puzzle->Disappear();
  EXPECT_TRUE(anim->get_bool("IsCharged"));
  EXPECT_FALSE(anim->get_bool("IsAppeared"));
}

}  // namespace
