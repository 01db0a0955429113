#pragma once
// The back-end's storage: one interface over SQL, two engines (SQLite for one
// machine, PostgreSQL for several back-ends on one database). Every statement
// is prepared with its values bound, never spliced into the SQL text.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace lantern::backend {

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using SqlValue = std::variant<std::int64_t, std::string>;
struct SqlResult {
  std::vector<std::vector<std::optional<std::string>>> rows;
  std::int64_t changes = 0;
};

// What the back-end keeps of a player's registration.
struct StoredRecord {
  int build = 0;
  bool is_dev = false;
  bool is_discord = false;
  bool is_temp = false;
  bool is_magic = false;
};

class Store {
 public:
  virtual ~Store() = default;

  void create_player(const std::string& id, const std::string& session_hash, std::int64_t now);
  std::optional<std::string> player_by_session(const std::string& session_hash);
  bool has_player(const std::string& id);
  std::vector<std::string> players();
  void add_access_token(const std::string& hash, const std::string& player, std::int64_t now, std::int64_t expires);
  // The token's player while the token is valid; `expired` tells a known but
  // outdated token from an unknown one.
  std::optional<std::string> player_by_access(const std::string& hash, std::int64_t now, bool* expired);

  std::optional<StoredRecord> record(const std::string& player);
  void put_record(const std::string& player, const StoredRecord& r);
  void set_device_info(const std::string& player, const std::string& json);
  std::optional<std::string> device_info(const std::string& player);

  void put_values(const std::string& player, const std::map<std::string, std::string>& values);
  std::map<std::string, std::string> values(const std::string& player, const std::vector<std::string>& keys);

  // The achievement ids the game knows (replaced whole by the admin), and
  // those a player has completed.
  void set_achievement_ids(const std::vector<std::string>& ids);
  bool has_achievement_id(const std::string& id);
  std::vector<std::string> achievement_ids();
  std::vector<std::string> completed_achievements(const std::string& player);
  void complete_achievement(const std::string& player, const std::string& id);

  std::optional<std::string> setting(const std::string& name);
  void set_setting(const std::string& name, const std::string& value);

  // Stores the events not seen before (by installation and sequence number);
  // the number stored.
  int add_events(const std::string& installation, const std::vector<std::pair<std::int64_t, std::string>>& events);

 protected:
  // One statement with "?" placeholders; throws StoreError.
  virtual SqlResult exec(const std::string& sql, const std::vector<SqlValue>& params) = 0;
  void create_schema();
};

// "postgresql://..." or "postgres://..." opens PostgreSQL, anything else is a
// SQLite file. Null with `why` when the database cannot be opened.
std::unique_ptr<Store> open_store(const std::string& db, std::string* why);
std::unique_ptr<Store> open_sqlite(const std::string& file, std::string* why);
std::unique_ptr<Store> open_postgres(const std::string& conninfo, std::string* why);

}  // namespace lantern::backend
