/*
 * Builds the chat texts about players and hands them to a sender that keeps each of its two
 * channels shut for a delay after a message. The notification functions take the player id from
 * the running world and do nothing while it is empty. Otherwise a template turns their arguments
 * into text, and the registered manager, if there is one, takes it. The manager sets the channel's
 * flag, posts through CloudCodeManager and clears the flag after the wait. A message that meets a
 * shut channel is dropped, not queued, so a caller that must not lose one has to watch the flag
 * first.
 */
#include "online/discord.h"

#include <fmt/format.h>

#include "core/game_progress_manager.h"
#include "core/main_game_controller.h"
#include "online/backend_session.h"
#include "platform/engine/world.h"

#ifndef LANTERN_DASHBOARD_BASE
#define LANTERN_DASHBOARD_BASE ""
#endif
#ifndef LANTERN_DASHBOARD_USERS
#define LANTERN_DASHBOARD_USERS ""
#endif

namespace lantern {

// These are set up during static initialisation, so the static initialisers of other source files
// must not call Link.
std::string DiscordTemplates::linkToDiscord = LANTERN_DASHBOARD_BASE;
std::string DiscordTemplates::linktoUsers = LANTERN_DASHBOARD_USERS;
std::string DiscordTemplates::linkAfter = "/cloud-save#data";

namespace {

// UTF-8 to code points and back; a broken byte counts as one character.
std::u32string decode(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many continuation bytes follow. For the bytes D0 90 `extra` is 1,
    // the lead leaves 0x10, and (0x10 << 6) | 0x10 gives 0x410, the Cyrillic А.
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    // The last continuation byte must lie inside the string. Testing this first keeps the loop
    // below from reading past the end of a sequence that was cut short.
    bool ok = i + static_cast<std::size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(s[i + k]);
      if ((n & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (n & 0x3F);
    }
    // Only the one byte is used up, so decoding resumes right behind it and a whole character
    // after a broken lead byte is still found.
    if (!ok) {
      out += static_cast<char32_t>(c);
      ++i;
    } else {
      out += cp;
      i += 1 + extra;
    }
  }
  return out;
}

// The reverse of decode for whole characters. A broken byte that decode kept as a number from 0x80
// to 0xFF comes out in the two-byte form: a lone FF becomes C3 BF.
std::string encode(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Counts code points, the unit in which maxMessage is applied here. The byte size would count each
// Cyrillic letter twice.
std::size_t length(const std::string& s) { return decode(s).size(); }

// The first `n` characters (never half of one).
std::string cut(const std::string& s, std::size_t n) {
  std::u32string cps = decode(s);
  // Text that fits is returned as it came, so its bytes do not change, not even broken ones.
  if (cps.size() <= n) return s;
  cps.resize(n);
  return encode(cps);
}

// Three backticks inside a code block would end it early: a zero-width
// space between them keeps the text readable and the block whole.
std::string defuse_fences(const std::string& s) {
  std::string out;
  // `run` counts the backticks since the last break. A third one gets the space put before it and
  // starts a new run, so five in a row become groups of 2, 2 and 1.
  int run = 0;
  for (char c : s) {
    if (c == '`') {
      if (run == 2) {
        out += "\u200B";
        run = 0;
      }
      ++run;
    } else {
      run = 0;
    }
    out += c;
  }
  // Nor can a backtick at the end join the closing fence.
  if (!out.empty() && out.back() == '`') out += "\u200B";
  return out;
}

// Empty without a running world too. The callers below take an empty id as the sign to send
// nothing.
std::string player_id() {
  World* w = World::running();
  return w ? BackendSession::of(*w).player_id() : std::string();
}

// The limits are exclusive and tested from the highest down: 10 plays give no mark, 11 give one
// fire, 21 two and 31 three.
std::string fire_mark(int plays) {
  if (plays > 30) return ":fire::fire::fire:";
  if (plays > 20) return ":fire::fire:";
  if (plays > 10) return ":fire:";
  return "";
}

bool game_state_exists(World& w) {
  return GameProgressManager::registered(w).get() || w.find_object_of_type<GameProgressManager>();
}

}  // namespace

std::string DiscordNotification::ConvertNumberToEmoji(int n) {
  static const char* digits[] = {":zero:", ":one:", ":two:",   ":three:", ":four:",
                                 ":five:", ":six:", ":seven:", ":eight:", ":nine:"};
  // The text of a negative number starts with a minus sign, which would give the index -3 into the
  // table.
  if (n < 0) return "";
  std::string out;
  for (char c : std::to_string(n)) out += digits[c - '0'];
  return out;
}

std::string DiscordNotification::ConvertWordToEmoji(const std::string& s) {
  std::string out;
  for (char32_t c : decode(s)) {
    // Each range is moved by the distance to its lower-case twin: А (0x410) + 32 is а (0x430), and
    // Ё (0x401) + 80 is ё (0x451). The tests form one chain, so a character is moved at most once.
    if (c >= U'A' && c <= U'Z') c += 32;
    else if (c >= 0x0410 && c <= 0x042F) c += 32;  // Cyrillic А..Я
    else if (c >= 0x0400 && c <= 0x040F) c += 80;  // Ѐ..Џ
    const bool letter = (c >= U'a' && c <= U'z') || (c >= 0x0430 && c <= 0x045F);
    if (letter) out += ":regional_indicator_" + encode(std::u32string(1, c)) + ":";
    else out += encode(std::u32string(1, c));
  }
  return out;
}

// Nothing adds separators between the parts, so each has to bring its own slashes.
std::string DiscordTemplates::Link(const std::string& playerId) { return linkToDiscord + linktoUsers + playerId + linkAfter; }

std::string DiscordTemplates::GetEvent(AnalyticName kind, int level, const std::string& name,
                                       const std::string& playerId) {
  using N = DiscordNotification;
  std::string m = ":arrow_right: Событие у игрока :id: " + playerId + ": ";
  // Used by the kinds that name a level. A negative level leaves it empty.
  const std::string digits = N::ConvertNumberToEmoji(level);
  switch (kind) {
    case AnalyticName::INTERACTIVE_OBJECT: m += "\t :zap: Интерактивный объект: " + name + " на уровне " + digits; break;
    case AnalyticName::ADD_ITEM: m += "\t :small_red_triangle: Добавлен инвентарь: " + name + " на уровне " + digits; break;
    case AnalyticName::REMOVE_ITEM:
      m += "\t :small_red_triangle_down: Использован инвентарь: " + name + " на уровне " + digits;
      break;
    case AnalyticName::EXIT_TO_MAINMENU: m += "\t :wc: Выход в главное меню"; break;
    case AnalyticName::START_LEVEL: m += "\t :checkered_flag: Старт уровня: " + digits; break;
    case AnalyticName::COMPLETED_LEVEL: m += "\t :checkered_flag: Уровень " + digits + " завершён!!! :fire:"; break;
    case AnalyticName::OTHER_EVENT:
      m += "\t :checkered_flag: Cобытие: " + N::ConvertWordToEmoji(name) + " на уровне " + digits;
      break;
    case AnalyticName::START_NEW_GAME: m += "\t :star2: Новая игра!!! :new: :new: :new: "; break;
    case AnalyticName::RESUME_GAME: m += "\t :muscle: Продолжение сохранённой игры..."; break;
    // Adds nothing, so the message is the common prefix alone.
    case AnalyticName::GAME_EVENT: break;
  }
  // The length of `name` is up to the caller. The cut takes from the end, so the level goes first
  // when a name is too long.
  return cut(m, maxMessage);
}

std::string DiscordTemplates::GetError(const std::string& logText, const std::string& stackTrace, LogType type,
                                       const std::string& playerId, int version) {
  if (type == LogType::Error || type == LogType::Exception) {
    const std::string head = ":sos: Ошибка у пользователя! :id: [" + playerId + "](" + Link(playerId) + ") \n" +
                             fmt::format(" Версия: {} \n", version) + "Ошибка: ";
    // The 500 characters are counted before the backticks are defused, and the added spaces come
    // on top. That is why the length below is measured on the finished block.
    const std::string block = " \n\t ```" + defuse_fences(cut(stackTrace, 500)) + "```";
    // The log text gives way so the whole message fits the chat's limit.
    const std::size_t fixed = length(head) + length(block);
    // With 150 characters of head and 510 of block, 1340 remain for the log text. The sizes are
    // unsigned, so without the test a fixed part over the limit would wrap to a huge number and
    // nothing would be cut.
    const std::size_t room = fixed < maxMessage ? maxMessage - fixed : 0;
    // Only the middle part is shortened. Cutting the joined message instead could take away the
    // closing fence.
    return head + cut(logText, room) + block;
  }
  // A finished log upload is announced with this type too, which gives it one line without a stack
  // block.
  if (type == LogType::Warning)
    return cut(":warning: Предупреждение. Пользователь :id: " + playerId + " : " + logText, maxMessage);
  return "";
}

std::string DiscordTemplates::GetSendId(const std::string& playerId) {
  return ":robot: Игрок, [" + playerId + "](" + Link(playerId) + ") отправил свой :id:.";
}

std::string DiscordTemplates::GetUserAuth(const std::string& playerId, const CloudUserData& cloud,
                                          const RegistrationData& registration) {
  return std::string("Игрок") + (registration.IsDev ? "-тестировщик" : "") + " **" + playerId + "** " +
         (registration.IsDev ? "(dev :man_firefighter:)" : "") + " " + " открыл " + "игру. " +
         fmt::format("Игр: {}. Общее время: {}.  {}", cloud.countPlay, cloud.totalTimePlay, fire_mark(cloud.countPlay));
}

std::string DiscordTemplates::GetFirstRegistration(const std::string& playerId, const DeviceInfoRecord& device,
                                                   const RegistrationData& registration) {
  std::string m = "У нас новый игрок! :heart: \n\nID: **" + playerId + "** \n" +
                  fmt::format("\t Версия сборки: {}\n", registration.Build) +
                  (registration.IsDev ? "\t **Разработчик**\n" : "") + "\n**Оборудование игрока**: \n";
  // Entries keep the order of the record, so the cut below drops the last ones first.
  for (const auto& [k, v] : device) m += "\t" + k + ": " + v + "\n";
  return cut(m, maxMessage);
}

std::string DiscordTemplates::GetUserExit(const std::string& playerId, int countPlay, const std::string& timeText) {
  return fmt::format("Игрок **{}** вышел из игры. Игр: {}. Время в игре: {} {}", playerId, countPlay, timeText,
                     Emoji::Clap);
}

void DiscordNotification::SendEvent(AnalyticName kind, int level, const std::string& name) {
  const std::string id = player_id();
  if (id.empty()) return;
  if (DiscordManager* m = DiscordManager::Instance()) m->SendDiscordMessage(DiscordTemplates::GetEvent(kind, level, name, id));
}

void DiscordNotification::SendErrorMessage(const std::string& logText, const std::string& stackTrace, LogType logType) {
  const std::string id = player_id();
  if (id.empty()) return;
  MainGameController* c = MainGameController::Instance();
  // Without a game controller the version is reported as 0.
  const std::string m = DiscordTemplates::GetError(logText, stackTrace, logType, id, c ? c->Version : 0);
  if (DiscordManager* d = DiscordManager::Instance()) d->SendDiscordErrorMessage(m);
}

void DiscordNotification::SendIdToDiscord() {
  const std::string id = player_id();
  if (id.empty()) return;
  const std::string m = DiscordTemplates::GetSendId(id);
  DiscordManager* d = DiscordManager::Instance();
  log::info("SEND TO DISCORD. Is Discrod Instance: {0}, msg: {1} ", d ? d->game_object()->name() : "", m);
  // Takes the error channel, which does not look at IsDiscrod, so that setting cannot hold the id
  // back. It is still dropped while another report keeps the channel shut.
  if (d) d->SendDiscordErrorMessage(m);
}

void DiscordNotification::StartExistPlayer(const CloudUserData& cloudUserData, const RegistrationData& registrationData) {
  const std::string id = player_id();
  if (id.empty()) return;
  if (DiscordManager* d = DiscordManager::Instance())
    d->SendDiscordMessage(DiscordTemplates::GetUserAuth(id, cloudUserData, registrationData));
}

void DiscordNotification::FirstRegistration(const DeviceInfoRecord& deviceInfo, const RegistrationData& registrationData) {
  const std::string id = player_id();
  if (id.empty()) return;
  if (DiscordManager* d = DiscordManager::Instance())
    d->SendDiscordMessage(DiscordTemplates::GetFirstRegistration(id, deviceInfo, registrationData));
}

void DiscordNotification::ExitGame(const CloudUserData& cloudUserData) {
  const std::string id = player_id();
  if (id.empty()) return;
  if (DiscordManager* d = DiscordManager::Instance())
    d->SendDiscordMessage(DiscordTemplates::GetUserExit(id, cloudUserData.countPlay, fmt::format("{}", cloudUserData.totalTimePlay)));
}

LANTERN_REGISTER(DiscordManager) {
  LANTERN_FIELD(delayBetweenSend);
  LANTERN_OP(SendId);
}

namespace {
// Returns the world's own slot by reference, so callers can fill and clear it as well as read it.
Handle<DiscordManager>& registered_sender(World& w) { return w.attachment<Handle<DiscordManager>>(); }
}  // namespace

DiscordManager* DiscordManager::Instance() {
  World* w = World::running();
  return w ? registered_sender(*w).get() : nullptr;
}

void DiscordManager::awake() {
  // Only the component that holds the slot goes on to offer itself as the world's
  // ChatNotifications.
  if (!keep_first_across_scenes(registered_sender(world()))) return;
  chat_token_ = world().provide<ChatNotifications>(this);
}

void DiscordManager::on_disable() {
  // The waits end with the object; the channels must not stay shut.
  isSendingMessage = false;
  isSendingErrorMessage = false;
}

void DiscordManager::on_destroy() {
  // A duplicate that is being destroyed must not clear the slot of the sender that was kept.
  if (registered_sender(world()).get() == this) registered_sender(world()).reset();
}

void DiscordManager::SendId() { DiscordNotification::SendIdToDiscord(); }

void DiscordManager::SendDiscordMessage(const std::string& message) {
  // Has to come before the next line, which uses the result of Manager() without a null test.
  if (!game_state_exists(world())) return;
  if (!GameProgressManager::Manager()->IsDiscrod || isSendingMessage) return;
  // Set before the routine starts, so a second message sent right after this one already finds the
  // channel shut.
  isSendingMessage = true;
  start_routine(send(message, DiscrordChannelEnum::main));
}

void DiscordManager::SendDiscordErrorMessage(const std::string& message) {
  // The error channel has its own flag, so an ordinary message in its delay does not hold up an
  // error report.
  if (!game_state_exists(world()) || isSendingErrorMessage) return;
  isSendingErrorMessage = true;
  start_routine(send(message, DiscrordChannelEnum::error));
}

void DiscordManager::PostToDiscrodCloud(const std::string& message, DiscrordChannelEnum channel) {
  // The answer is not looked at. A message the chat did not take is not repeated, and the channel
  // stays shut for the full delay all the same.
  CloudCodeManager(world()).SendToDiscord(message, channel);
}

// `message` is taken by value because the routine outlives the call: a reference to the caller's
// string could dangle after the first wait.
Routine DiscordManager::send(std::string message, DiscrordChannelEnum channel) {
  PostToDiscrodCloud(message, channel);
  // Unscaled: the chat's rate limit runs in real time, and a paused game
  // (time scale 0) must not keep the channels shut.
  co_await real_seconds(delayBetweenSend);
  // Reopens only the channel this routine was started for, as the other may still be in its own
  // delay.
  if (channel == DiscrordChannelEnum::main) isSendingMessage = false;
  else isSendingErrorMessage = false;
}

}  // namespace lantern
