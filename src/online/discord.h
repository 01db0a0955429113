/*
 * Declares the three layers a notification passes through: DiscordNotification finds the player id
 * and the sender, DiscordTemplates makes the text, and DiscordManager posts it and limits the
 * rate. The first two have static members only, so game code can report without holding an object.
 * The manager is a component of the running world and may be absent, in which case nothing is
 * sent.
 */
#pragma once
// Chat notifications: the messages the maker follows players by, and the
// sender that holds each channel to one message per few seconds.
#include <string>

#include "contracts/chat.h"
#include "contracts/registration.h"
#include "online/cloud_code.h"
#include "platform/engine/component.h"
#include "platform/engine/services.h"
#include "platform/store/log.h"
#include "progress/cloud_save_controller.h"

namespace lantern {

// Kinds of progress events, for analytics and the chat.
enum class AnalyticName {
  // DiscordTemplates::GetEvent has a case for each member. A new one needs its own case there, or
  // its message is only the common prefix.
  INTERACTIVE_OBJECT = 0,
  ADD_ITEM = 1,
  REMOVE_ITEM = 2,
  EXIT_TO_MAINMENU = 3,
  START_LEVEL = 4,
  COMPLETED_LEVEL = 5,
  OTHER_EVENT = 6,
  GAME_EVENT = 7,
  START_NEW_GAME = 8,
  RESUME_GAME = 9,
};

// Codes that the chat shows as pictures. GetUserExit takes Clap from here; the other templates
// write their codes inside the text, so a change here does not reach them.
struct Emoji {
  static constexpr const char* ThumbsUp = ":thumbsup:";
  static constexpr const char* ThumbsDown = ":thumbsdown:";
  static constexpr const char* Smile = ":smile:";
  static constexpr const char* Sad = ":sad:";
  static constexpr const char* Robot = ":robot:";
  static constexpr const char* Heart = ":heart:";
  static constexpr const char* Laughing = ":laughing:";
  static constexpr const char* Fire = ":fire:";
  static constexpr const char* Warning = ":warning:";
  static constexpr const char* Bomb = ":bomb:";
  static constexpr const char* Clap = ":clap:";
  static constexpr const char* Dev = ":man_firefighter:";
  static constexpr const char* Id = ":id:";
  static constexpr const char* Sos = ":sos:";
};

// Named after the members of AnalyticName, with none for GAME_EVENT. GetEvent spells out its own
// icons, so a change here leaves its messages as they are.
struct AnalyticEventIcon {
  static constexpr const char* INTERACTIVE_OBJECT = ":zap:";
  static constexpr const char* ADD_ITEM = ":small_red_triangle:";
  static constexpr const char* REMOVE_ITEM = ":small_red_triangle_down:";
  static constexpr const char* EXIT_TO_MAINMENU = ":wc:";
  static constexpr const char* START_LEVEL = ":checkered_flag:";
  static constexpr const char* COMPLETED_LEVEL = ":unlock:";
  static constexpr const char* OTHER_EVENT = ":eyes:";
  static constexpr const char* START_NEW_GAME = ":star2:";
  static constexpr const char* RESUME_GAME = ":muscle:";
};

// The message texts. The dashboard link parts are settings of the build.
struct DiscordTemplates {
  // Link puts the player id between linktoUsers and linkAfter. The three are variables, read anew
  // on each call, so a later change affects the links made after it.
  static std::string linkToDiscord;
  static std::string linktoUsers;
  static std::string linkAfter;
  // The chat refuses longer messages whole.
  static constexpr std::size_t maxMessage = 2000;

  static std::string Link(const std::string& playerId);
  static std::string GetEvent(AnalyticName kind, int level, const std::string& name, const std::string& playerId);
  // The error, warning or (other log types) empty message.
  static std::string GetError(const std::string& logText, const std::string& stackTrace, LogType type,
                              const std::string& playerId, int version);
  static std::string GetSendId(const std::string& playerId);
  static std::string GetUserAuth(const std::string& playerId, const CloudUserData& cloud,
                                 const RegistrationData& registration);
  static std::string GetFirstRegistration(const std::string& playerId, const DeviceInfoRecord& device,
                                          const RegistrationData& registration);
  static std::string GetUserExit(const std::string& playerId, int countPlay, const std::string& timeText);
};

// The sending functions return nothing, and they stop quietly when there is no player id or no
// sender. A caller cannot tell a sent message from a dropped one.
class DiscordNotification {
 public:
  static void SendEvent(AnalyticName kind, int level, const std::string& name);
  static void SendErrorMessage(const std::string& logText, const std::string& stackTrace, LogType logType);
  static void SendIdToDiscord();
  static void StartExistPlayer(const CloudUserData& cloudUserData, const RegistrationData& registrationData);
  static void FirstRegistration(const DeviceInfoRecord& deviceInfo, const RegistrationData& registrationData);
  static void ExitGame(const CloudUserData& cloudUserData);

  // One code for each decimal digit: 12 gives ":one::two:". A negative number gives an empty
  // string.
  static std::string ConvertNumberToEmoji(int n);
  // Letters (Latin and Cyrillic, lower-cased per character, not per byte)
  // become regional-indicator codes; everything else stays.
  static std::string ConvertWordToEmoji(const std::string& s);
};

class DiscordManager : public Component, public ChatNotifications {
  LANTERN_TYPE(DiscordManager, Component)

 public:
  // The running world's sender, or null.
  static DiscordManager* Instance();

  // Seconds of real time a channel stays shut after a message.
  float delayBetweenSend = 5;
  // True from the moment a message is accepted until its delay ends. SaveDataUploader polls the
  // error flag to wait for its turn.
  bool isSendingMessage = false;
  bool isSendingErrorMessage = false;

  void SendDiscordMessage(const std::string& message);
  // Unlike SendDiscordMessage, this does not ask for IsDiscrod.
  void SendDiscordErrorMessage(const std::string& message);
  // Posts at once and neither reads nor sets the flags, so a direct call goes round the rate
  // limit.
  void PostToDiscrodCloud(const std::string& message, DiscrordChannelEnum channel);

  void SendId() override;
  void awake() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  // Expects the caller to have set the channel's flag; it only clears it.
  Routine send(std::string message, DiscrordChannelEnum channel);
  MemberToken chat_token_;
};

}  // namespace lantern
