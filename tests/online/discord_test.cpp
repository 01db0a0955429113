/*
 * Checks the texts the game sends to its chat and the rules for when they are sent. The
 * DiscordText tests call the static converters and templates directly and compare whole strings.
 * The Discord fixture adds a GameProgressManager and a DiscordManager to a world whose back-end is
 * a FaultServer, then reads the relayed messages out of the requests that server recorded. A
 * message gets that far only after sign-in, and only if its channel has been quiet for five
 * seconds.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../support/fault_server.h"
#include "core/game_progress_manager.h"
#include "online/backend_session.h"
#include "online/discord.h"
#include "online_fixture.h"

using namespace lantern;
using namespace lantern::testing;
using nlohmann::json;

namespace {

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. "Ж" is the
// bytes D0 96: D0 counts, 96 does not, so the result is 1 where size() gives 2.
std::size_t characters(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(DiscordText, NumbersAndWordsBecomeEmoji) {
  // Digits are converted one by one, so 105 keeps its middle zero. A negative number gives an
  // empty string.
  const struct {
    int n;
    const char* emoji;
  } numbers[] = {{0, ":zero:"}, {105, ":one::zero::five:"}, {12, ":one::two:"}, {-3, ""}};
  for (const auto& c : numbers) EXPECT_EQ(DiscordNotification::ConvertNumberToEmoji(c.n), c.emoji) << c.n;
  // Only letters turn into codes, after lower-casing; digits, underscores and spaces pass through
  // unchanged.
  const struct {
    const char* word;
    const char* emoji;
  } words[] = {
      {"Door_2", ":regional_indicator_d::regional_indicator_o::regional_indicator_o::regional_indicator_r:_2"},
      {"a b", ":regional_indicator_a: :regional_indicator_b:"},
      // Cyrillic letters lower-case whole, not byte by byte.
      {"ДвЁ", ":regional_indicator_д::regional_indicator_в::regional_indicator_ё:"},
  };
  for (const auto& c : words) EXPECT_EQ(DiscordNotification::ConvertWordToEmoji(c.word), c.emoji) << c.word;
}

TEST(DiscordText, ProgressMessagesFollowTheirTemplates) {
  const std::string prefix = ":arrow_right: Событие у игрока :id: P: ";
  // Every message is the shared prefix plus rest. OTHER_EVENT spells its name in emoji while
  // ADD_ITEM leaves it as plain text, and a kind without a template, GAME_EVENT here, gives the
  // prefix alone.
  const struct {
    AnalyticName kind;
    int level;
    const char* name;
    const char* rest;
  } cases[] = {
      {AnalyticName::START_LEVEL, 0, "", "\t :checkered_flag: Старт уровня: :zero:"},
      {AnalyticName::COMPLETED_LEVEL, 105, "",
       "\t :checkered_flag: Уровень :one::zero::five: завершён!!! :fire:"},
      {AnalyticName::OTHER_EVENT, 3, "got_key",
       "\t :checkered_flag: Cобытие: :regional_indicator_g::regional_indicator_o::regional_indicator_t:_"
       ":regional_indicator_k::regional_indicator_e::regional_indicator_y: на уровне :three:"},
      {AnalyticName::ADD_ITEM, 2, "Ключ", "\t :small_red_triangle: Добавлен инвентарь: Ключ на уровне :two:"},
      {AnalyticName::GAME_EVENT, 2, "x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DiscordTemplates::GetEvent(c.kind, c.level, c.name, "P"), prefix + c.rest);
}

TEST(DiscordText, ErrorMessagesKeepTheirCodeBlockAndFitTheChat) {
  // The links are static and outlive the test, so they are emptied again at the end; other tests
  // compare messages built without them.
  DiscordTemplates::linkToDiscord = "https://dash.example/";
  DiscordTemplates::linktoUsers = "users/";
  // 600 characters go in and the expected text holds 500, so the trace is cut at that length.
  const std::string trace(600, 't');
  const std::string short_msg = DiscordTemplates::GetError("Boom", trace, LogType::Error, "P", 31);
  EXPECT_EQ(short_msg, ":sos: Ошибка у пользователя! :id: [P](https://dash.example/users/P/cloud-save#data) \n"
                       " Версия: 31 \nОшибка: Boom \n\t ```" + std::string(500, 't') + "```");
  // Backticks in the trace cannot close the block early.
  const std::string fenced = DiscordTemplates::GetError("x", "at ```evil```", LogType::Exception, "P", 1);
  // Starts just after the opening fence. The next fence found must be the last three characters,
  // which proves that none of the trace's own backticks survived as a fence.
  const std::string block = fenced.substr(fenced.find("```") + 3);
  EXPECT_EQ(block.find("```"), block.size() - 3) << fenced;
  // A long log text gives way, whole characters only; the block stays.
  std::string long_text;
  // 3000 letters take 6000 bytes, well past the limit. The result is measured with characters()
  // because a count in bytes would be twice too high for this text.
  for (int i = 0; i < 3000; ++i) long_text += "Ж";
  const std::string cut = DiscordTemplates::GetError(long_text, trace, LogType::Error, "P", 1);
  EXPECT_EQ(characters(cut), DiscordTemplates::maxMessage);
  EXPECT_EQ(cut.substr(cut.size() - 3), "```");
  // All 500 characters of the trace are still there, so the whole cut came out of the log text.
  EXPECT_NE(cut.find(std::string(500, 't') + "```"), std::string::npos);
  EXPECT_EQ(DiscordTemplates::GetError("Careful", "", LogType::Warning, "P", 1),
            ":warning: Предупреждение. Пользователь :id: P : Careful");
  // Information has no template; the empty string means there is nothing to send.
  EXPECT_EQ(DiscordTemplates::GetError("hello", "", LogType::Info, "P", 1), "");
  DiscordTemplates::linkToDiscord = "";
  DiscordTemplates::linktoUsers = "";
}

TEST(DiscordText, TheCallerLessTemplates) {
  RegistrationData dev;
  dev.IsDev = true;
  dev.Build = 8;
  // 21 games earn two :fire: and 3 games earn none. The time prints without padding: 30.5 stays as
  // it is and 1 has no decimals.
  EXPECT_EQ(DiscordTemplates::GetUserAuth("P", CloudUserData{21, 30.5f}, dev),
            "Игрок-тестировщик **P** (dev :man_firefighter:)  открыл игру. Игр: 21. Общее время: 30.5.  :fire::fire:");
  EXPECT_EQ(DiscordTemplates::GetUserAuth("P", CloudUserData{3, 1}, RegistrationData{}),
            "Игрок **P**   открыл игру. Игр: 3. Общее время: 1.  ");
  EXPECT_EQ(DiscordTemplates::GetFirstRegistration("P", {{"Platform", "Linux"}, {"Processor Count", "4"}}, dev),
            "У нас новый игрок! :heart: \n\nID: **P** \n\t Версия сборки: 8\n\t **Разработчик**\n\n"
            "**Оборудование игрока**: \n\tPlatform: Linux\n\tProcessor Count: 4\n");
  EXPECT_EQ(DiscordTemplates::GetUserExit("P", 4, "12"), "Игрок **P** вышел из игры. Игр: 4. Время в игре: 12 :clap:");
}

class Discord : public OnlineWorld {
 protected:
  void SetUp() override {
    OnlineWorld::SetUp();
    // The server signs everyone in as P7, the id that appears in the expected messages below.
    server_ = std::make_unique<FaultServer>(signs_in_as_p7);
    point_at(server_->url());
    state_ = world_->create_object("State", scene_)->add_component<GameProgressManager>();
    sender_ = world_->create_object("Discord", scene_)->add_component<DiscordManager>();
    running_.emplace(*world_);
  }
  void TearDown() override {
    // The scope refers to the world, so it has to end before the base class takes the world down.
    running_.reset();
    OnlineWorld::TearDown();
  }
  void sign_in() {
    bool done = false;
    BackendSession::of(*world_).sign_in([&](const SignInResult&) { done = true; });
    ASSERT_TRUE(run_until([&] { return done; }, 50));
  }
  // The messages relayed so far, as "channel: text".
  std::vector<std::string> posted() {
    // Lets requests under way finish first. The server keeps its whole history, so each call
    // returns all messages since SetUp, not just the new ones.
    run_until([&] { return HttpClient::of(*world_).in_flight() == 0; }, 50);
    std::vector<std::string> out;
    for (const auto& r : server_->requests()) {
      // Sign-in requests are recorded on the same server and are skipped here.
      if (r.target != "/v1/functions/SendToDiscord") continue;
      json d = json::parse(r.body)["params"]["Data"];
      out.push_back(d["type"].get<std::string>() + ": " + d["msg"].get<std::string>());
    }
    return out;
  }

  std::unique_ptr<FaultServer> server_;
  GameProgressManager* state_ = nullptr;
  DiscordManager* sender_ = nullptr;
  std::optional<World::RunningScope> running_;
};

TEST_F(Discord, NothingIsSentBeforeSignIn) {
  // The chat flag is on, so the missing sign-in is the only thing that can hold the messages back.
  state_->IsDiscrod = true;
  DiscordNotification::SendEvent(AnalyticName::START_LEVEL, 1, "");
  DiscordNotification::SendIdToDiscord();
  world_->run_frames(3);
  EXPECT_TRUE(posted().empty());
}

TEST_F(Discord, EachChannelTakesOneMessageInFiveRealSecondsEvenWhilePaused) {
  sign_in();
  state_->IsDiscrod = true;
  // Game time stands still from here on, so the five-second gap can pass only if it is measured in
  // real time.
  world_->time().set_time_scale(0);  // a paused game
  // Level 1 takes the main channel, so level 2 is dropped. The warning uses the error channel and
  // still goes out, and the id message finds no free channel. That makes two posts.
  DiscordNotification::SendEvent(AnalyticName::START_LEVEL, 1, "");
  DiscordNotification::SendEvent(AnalyticName::START_LEVEL, 2, "");
  DiscordNotification::SendErrorMessage("Boom", "", LogType::Warning);
  DiscordNotification::SendIdToDiscord();
  EXPECT_EQ(posted().size(), 2u);
  world_->run_seconds(5.1);
  DiscordNotification::SendEvent(AnalyticName::START_LEVEL, 3, "");
  // Level 2 is absent even after the wait: a message that meets a busy channel is thrown away, not
  // queued.
  EXPECT_EQ(posted(), (std::vector<std::string>{
                          "main: :arrow_right: Событие у игрока :id: P7: \t :checkered_flag: Старт уровня: :one:",
                          "error: :warning: Предупреждение. Пользователь :id: P7 : Boom",
                          "main: :arrow_right: Событие у игрока :id: P7: \t :checkered_flag: Старт уровня: :three:",
                      }));
  // The id message is written to the log even though it was not relayed.
  EXPECT_EQ(count_starting("SEND TO DISCORD. Is Discrod Instance: Discord, msg: :robot: Игрок, [P7]"), 1u);
}

TEST_F(Discord, WithoutTheChatFlagOnlyErrorReportsGo) {
  sign_in();
  state_->IsDiscrod = false;
  DiscordNotification::SendEvent(AnalyticName::START_NEW_GAME, 0, "");
  DiscordNotification::SendErrorMessage("Boom", "at X()", LogType::Error);
  const auto sent = posted();
  ASSERT_EQ(sent.size(), 1u);
  // rfind with position 0 tests only the start of the string, since what follows depends on the
  // links.
  EXPECT_EQ(sent[0].rfind("error: :sos: Ошибка у пользователя! :id: [P7](", 0), 0u) << sent[0];
  // The send-my-id button goes through the chat contract.
  world_->run_seconds(5.1);
  world_->get<ChatNotifications>().SendId();
  // The list still contains the error report, so 2 means the id message went out with the chat
  // flag off.
  EXPECT_EQ(posted().size(), 2u);
}

}  // namespace
