// The key wallet: the first balance and its store, the charges for scene loads
// and hint screens, the debt floor, the reminder, the counter and its count
// animation, and receivers that go away.
#include "economy_fixture.h"
#include "platform/ui/input.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

// Drives the key balance through the events on KeyStatic, the KeyWallet contract and the hint
// button, then compares the balance in memory, the stored adsKey and the text on the counter. A
// wallet with no stored balance writes its start amount, while one that finds a balance keeps it,
// so tests that need a certain amount store it before add_wallet. Wallet and counter meet only
// through shared events, so either may be created first, and both must stop listening when
// destroyed.
TEST_F(Wallet, FirstRunStoresTheStartBalanceAndCountsUpFromZero) {
  KeyUIController* ui = add_counter();
  int steps = 0;
  ui->onAddCoin.add_listener([&] { ++steps; });
  add_wallet(3);
  EXPECT_EQ(keys().keyCount, 3);
  // The default of -99 differs from the expected 3, so the check passes only if the balance was
  // really stored.
  EXPECT_EQ(world->settings().get_int("adsKey", -99), 3);
  EXPECT_TRUE(logged(">> UPDATE COIN: 3, total before: 0"));
  EXPECT_TRUE(logged(">> UPDATE COIN total after: 3"));
  // Waits 0.1 + (i/3)^4 * 4.99 s one after another: steps at 0.1, 0.26, 1.35, 6.44 s.
  const struct {
    double until;
    int steps;
    const char* text;
  } marks[] = {{1.2, 2, "1"}, {2.4, 3, "2"}, {6.3, 3, "2"}, {6.6, 4, "3"}};
  double now = 0;
  for (const auto& m : marks) {
    // Runs only the gap since the last mark: 1.2, 1.2, 3.9 and 0.3 s. The count has a first step
    // that shows 0, so the text trails the step count by one, as with 2 steps and "1".
    world->run_seconds(m.until - now);
    now = m.until;
    EXPECT_EQ(steps, m.steps) << m.until;
    EXPECT_EQ(ui->textCountKey->text(), m.text) << m.until;
  }
  EXPECT_EQ(ui->textCountKey->text(), "3");
}

TEST_F(Wallet, AStoredBalanceIsKeptAndRedrawn) {
  world->settings().set_int("adsKey", -4);
  // The counter exists before the wallet here, so the text checked below was drawn by the wallet's
  // start.
  KeyUIController* ui = add_counter();
  add_wallet(5);
  EXPECT_EQ(keys().keyCount, -4);
  EXPECT_EQ(ui->textCountKey->text(), "-4");
  EXPECT_EQ(ui->textCountKey->color(), (Color{1, 0, 0, 1}));
  EXPECT_FALSE(logged(">> UPDATE COIN: 5, total before: 0"));
}

TEST_F(Wallet, SceneLoadsAboveOneAreChargedWithoutLimit) {
  world->settings().set_int("adsKey", 1);
  add_wallet();
  KeyUIController* ui = add_counter();
  int paid = 0, used_scene = 0;
  keys().PayCoinEvent.add(nullptr, "test", [&] { ++paid; });
  keys().KeyUsedScene.add(nullptr, "test", [&] { ++used_scene; });
  // Through the contract the scene loader calls.
  for (int number : {0, 1}) world->get<KeyWallet>().KeyLoadSceneAsync(number);
  EXPECT_EQ(keys().keyCount, 1);
  // Scene 2 takes the only key, from 1 to 0, and scene 7 goes on to -1. The hint button's debt
  // floor does not hold for scene loads, and the log line differs by whether a key was left before
  // the charge.
  world->get<KeyWallet>().KeyLoadSceneAsync(2);
  EXPECT_TRUE(logged(">> PAY: OnTryLoadScene >0"));
  world->get<KeyWallet>().KeyLoadSceneAsync(7);
  EXPECT_TRUE(logged(">> PAY: OnTryLoadScene < 0"));
  EXPECT_EQ(keys().keyCount, -1);
  EXPECT_EQ(world->settings().get_int("adsKey"), -1);
  EXPECT_EQ(paid, 2);
  EXPECT_EQ(used_scene, 2);
  EXPECT_EQ(ui->textCountKey->text(), "-1");
  EXPECT_EQ(ui->textCountKey->color(), (Color{1, 0, 0, 1}));

  game->IsAds = false;
  world->get<KeyWallet>().KeyLoadSceneAsync(9);
  EXPECT_EQ(keys().keyCount, -1);
}

TEST_F(Wallet, TheHintButtonSellsAboveTheDebtFloor) {
  struct Case {
    bool ads;
    bool use_key;
    int balance;
    // Goes into BorgCanBe. A paid hint needs a balance strictly above it, so -50 with a floor of
    // -50 gets the offer instead.
    int floor;
    bool opens;
    int after;
  };
  const Case cases[] = {
      {true, true, 1, 0, true, 0},        // paid
      {true, true, -1, -50, true, -2},    // in debt, above the initial floor
      {true, true, -1, 0, false, -1},     // the remote floor: the offer instead
      {true, true, 0, 0, false, 0},       // strictly above
      {true, true, -50, -50, false, -50}, // at the floor
      {true, false, -60, -50, true, -60}, // hints free by remote setting
      {false, true, -60, -50, true, -60}, // ads off: free
  };
  add_wallet();
  int offers = 0;
  keys().OnClickGetKeyUI.add(nullptr, "test", [&] { ++offers; });
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "balance " << c.balance << " floor " << c.floor);
    game->IsAds = c.ads;
    keys().isUseKeyOnMainHelp = c.use_key;
    // Written straight into the shared state, so each row starts from its own balance whatever the
    // row before charged.
    keys().keyCount = c.balance;
    keys().BorgCanBe = c.floor;
    // Both counters run on through all rows, so the click is judged by the difference. A row ends
    // in exactly one of the two, the hint or the offer.
    const int opened = hints_opened, offered = offers;
    pay->ClickOnMainHelp();
    EXPECT_EQ(hints_opened - opened, c.opens ? 1 : 0);
    EXPECT_EQ(offers - offered, c.opens ? 0 : 1);
    EXPECT_EQ(keys().keyCount, c.after);
  }
}

TEST_F(Wallet, DebtRemindsOnlyWhileAdsAreOn) {
  add_wallet();
  // The wallet holds its start balance of 5 here, so the reminder follows the call itself and not
  // the amount of keys.
  world->get<KeyWallet>().RaiseDebt();
  EXPECT_EQ(reminders, 1);
  EXPECT_TRUE(logged("У вас долг по рекламе!!!"));
  game->IsAds = false;
  world->get<KeyWallet>().RaiseDebt();
  EXPECT_EQ(reminders, 1);
}

TEST_F(Wallet, GrantsAndAZeroChangeShowTheBalanceAtOnce) {
  world->settings().set_int("adsKey", 2);
  add_wallet();
  KeyUIController* ui = add_counter();
  keys().OnUseKey.invoke();
  EXPECT_EQ(ui->textCountKey->text(), "1");
  keys().PurchaiseCoin.invoke(0);
  EXPECT_EQ(ui->textCountKey->text(), "1");
  EXPECT_TRUE(logged("UI COIN >> coin 0, totalActual: 1"));
  keys().OnAddKey.invoke();
  keys().PurchaiseCoin.invoke(2);
  // The balance was 1 after the key used above; OnAddKey brings 1 more and the purchase 2, which
  // makes 4.
  EXPECT_EQ(keys().keyCount, 4);
  EXPECT_EQ(world->settings().get_int("adsKey"), 4);
}

TEST_F(Wallet, ADestroyedWalletOrCounterReceivesNothing) {
  world->settings().set_int("adsKey", 2);
  KeyManager* first = add_wallet();
  KeyUIController* ui = add_counter();
  // A copy, as a scene entered again makes one, then the original goes.
  GameObject* copy = world->instantiate(*first->game_object(), nullptr);
  world->destroy(first->game_object());
  world->destroy(ui->game_object());
  world->step();
  keys().OnUseKey.invoke();
  EXPECT_EQ(keys().keyCount, 1) << "one live wallet takes one key";
  EXPECT_EQ(keys().UpdateCoinOneAttempt.size(), 0u);
  EXPECT_EQ(keys().OnUseKey.size(), 1u);
  world->destroy(copy);
  world->step();
  EXPECT_EQ(world->get<KeyWallet>().Count(), 0) << "the contract's null object answers again";
}

TEST_F(Wallet, TheKeyButtonFollowsOnActiveKeyHalfASecondLater) {
  KeyUIController* ui = add_counter();
  int asked = 0;
  keys().OnClickGetKeyUI.add(nullptr, "test", [&] { ++asked; });
  ui->simofor->set_active(true);
  ui->OnClickButton();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(ui->simofor->active_self());
  EXPECT_FALSE(ui->keyButton->enabled());
  // A click changes enabled at once, while interactable follows about half a second later, so the
  // two disagree until the 0.6 s below have passed.
  EXPECT_TRUE(ui->keyButton->interactable());
  world->run_seconds(0.6);
  EXPECT_FALSE(ui->keyButton->interactable());
  keys().OnActiveKeyUI.invoke(true);
  keys().OnActiveKeyGreenPoint.invoke(true);
  EXPECT_TRUE(logged(">> KEU UI >> OnActive: True"));
  EXPECT_TRUE(ui->keyButton->enabled());
  EXPECT_TRUE(ui->simofor->active_self());
  world->run_seconds(0.6);
  EXPECT_TRUE(ui->keyButton->interactable());
}

TEST_F(Wallet, TheCounterHidesItselfWhenAdsAreOff) {
  game->IsAds = false;
  KeyUIController* ui = add_counter();
  EXPECT_FALSE(ui->game_object()->active_self());
}

TEST_F(Wallet, KeyClickEventRaisesOnTheKeyEdgesWhileEnabled) {
  GameObject* o = world->create_object("Shortcut", scene);
  auto* k = o->add_component<KeyClickEvent>();
  k->keyToCheck = "Escape";
  int downs = 0, ups = 0;
  k->keyPressEvent.add_listener([&] { ++downs; });
  k->keyPressEventUp.add_listener([&] { ++ups; });
  Input& input = Input::of(*world);
  input.key("Escape", true);
  world->step();
  // A second frame with the key still held must not raise another press, since only the change
  // from up to down counts.
  world->step();
  input.key("Escape", false);
  world->step();
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  EXPECT_TRUE(logged("KEY DOWN"));
  EXPECT_TRUE(logged("KEY UP"));
  k->SetEnableKey(false);
  input.key("Escape", true);
  world->step();
  EXPECT_EQ(downs, 1);
}

}  // namespace
