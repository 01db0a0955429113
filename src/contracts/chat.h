#pragma once
// The team chat's notifications; nothing is sent until the chat client exists.
namespace lantern {

class ChatNotifications {
 public:
  virtual ~ChatNotifications() = default;
  // Posts the player's id to the team's channel.
  virtual void SendId() {}
};

}  // namespace lantern
