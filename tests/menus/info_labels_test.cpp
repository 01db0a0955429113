/*
 * Wires a controller and two labels under a hidden panel and checks that showing the panel fills
 * in the version text, then opens a link through the null shell and through one that refuses,
 * judging both by the captured log.
 */
#include <gtest/gtest.h>

#include "contracts/shell.h"
#include "core/main_game_controller.h"
#include "menus_fixture.h"
#include "platform/engine/services.h"
#include "platform/ui/graphic.h"
#include "ui/info_labels.h"

using namespace lantern;
using namespace lantern::testing;
using menustest::MenusTest;

namespace {

TEST_F(MenusTest, InfoLabelsShowTheVersionAndALinkThatDoesNotOpenIsLogged) {
  LogCapture log;
  auto* main = w.create_object("Main")->add_component<MainGameController>();
  main->Version = 3;
  main->CodeVersion = 17;
  GameObject* panel = w.create_object("Panel");
  // The panel stays hidden while its labels are wired, so they are first enabled with their
  // targets and mainText already set.
  panel->set_active(false);
  auto* version = w.create_object("Version", panel)->add_component<Text>();
  version->game_object()->add_component<GetIdAndVersion>()->version.reset(version);
  auto* promo = w.create_object("Promo", panel)->add_component<Text>();
  auto* creator = promo->game_object()->add_component<PromoTextCreator>();
  creator->mainText = "Lantern demo, build";
  creator->promoText.reset(promo);
  panel->set_active(true);
  w.step();
  EXPECT_EQ(version->text(), "3.17");
  EXPECT_EQ(promo->text(), "Lantern demo, build 3.17");
  // Shown again after a change: the label follows each time it is enabled.
  main->CodeVersion = 18;
  // No step follows the toggle, so the new text has to be in place by the time set_active(true)
  // returns.
  panel->set_active(false);
  panel->set_active(true);
  EXPECT_EQ(version->text(), "3.18");

  auto* link = w.create_object("Site")->add_component<OpenUrl>();
  link->url = "https://lantern.example.org";
  link->Open();  // no window: the null shell logs it
  EXPECT_TRUE(log.contains("Open URL: https://lantern.example.org"));
  struct Refusing : SystemShell {
    bool try_open_url(const std::string&, std::string* why) override {
      *why = "no browser";
      return false;
    }
  } refusing;
  // From here Open reaches this shell, and the reason it writes to why must end up after the colon
  // in the log line.
  ServiceToken token = w.provide<SystemShell>(&refusing);
  link->Open();
  EXPECT_TRUE(log.contains("Unable to open https://lantern.example.org: no browser"));
}

}  // namespace
