#pragma once
// A world with the game state, the scene switcher and the wallet on Boot's
// persistent object, and the key counter in the level.
#include "../progress/progress_fixture.h"

#include "economy/key_manager.h"
#include "economy/key_static.h"
#include "economy/key_ui.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace lantern::testing {

class Wallet : public GameWorld {
 protected:
  double frame_seconds() const override { return 0.05; }
  void SetUp() override {
    GameWorld::SetUp();
    game->IsAds = true;
  }
  KeyStatic& keys() { return KeyStatic::of(*world); }

  // The wallet on a persistent object, as the game's Boot scene holds it.
  KeyManager* add_wallet(int start = 5) {
    GameObject* o = world->create_object("Game", &world->persistent_scene());
    o->set_active(false);
    auto* m = o->add_component<KeyManager>();
    m->StartKeyCount = start;
    pay = o->add_component<KeyPaymant>();
    pay->keymanager.reset(m);
    pay->OnOpenMailHelp.add_listener([this] { ++hints_opened; });
    pay->onBorg.add_listener([this] { ++reminders; });
    o->set_active(true);
    return m;
  }
  KeyUIController* add_counter() {
    GameObject* o = world->create_object("KeyCounter", scene);
    o->set_active(false);
    auto* ui = o->add_component<KeyUIController>();
    GameObject* label = world->create_object("Count", o);
    ui->textCountKey.reset(label->add_component<Text>());
    ui->keyButton.reset(world->create_object("KeyButton", o)->add_component<Button>());
    GameObject* light = world->create_object("Light", o);
    light->set_active(false);
    ui->simofor.reset(light);
    o->set_active(true);
    return ui;
  }

  KeyPaymant* pay = nullptr;
  int hints_opened = 0;
  int reminders = 0;
};

}  // namespace lantern::testing
