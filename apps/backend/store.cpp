/*
 * Puts the storage calls into SQL and leaves running them to exec, which the engine behind the
 * store supplies. Each method binds its arguments as parameters, and the readers turn the rows of
 * optional text that come back into C++ values. No state is kept between calls: what lasts is in
 * the tables, so create_schema has to have run on a database before the other methods can work.
 * Most writes are upserts on the primary key and can be repeated; new players and new tokens are
 * plain inserts, where a duplicate key is an error.
 */
#include "store.h"

namespace lantern::backend {

namespace {
// Cells arrive as text whatever the column's type, so the BIGINT columns are parsed here. A NULL
// cell counts as 0.
std::int64_t to_int(const std::optional<std::string>& v) { return v ? std::stoll(*v) : 0; }
}  // namespace

void Store::create_schema() {
  const char* statements[] = {
      "CREATE TABLE IF NOT EXISTS players (id TEXT PRIMARY KEY, session_hash TEXT UNIQUE NOT NULL, created BIGINT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS tokens (hash TEXT PRIMARY KEY, player TEXT NOT NULL, expires BIGINT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS records (player TEXT PRIMARY KEY, build BIGINT NOT NULL, is_dev BIGINT NOT NULL, "
      "is_discord BIGINT NOT NULL, is_temp BIGINT NOT NULL, is_magic BIGINT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS devices (player TEXT PRIMARY KEY, info TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS saves (player TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
      "PRIMARY KEY (player, key))",
      "CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS events (installation TEXT NOT NULL, seq BIGINT NOT NULL, body TEXT NOT NULL, "
      "PRIMARY KEY (installation, seq))",
      "CREATE TABLE IF NOT EXISTS achievement_ids (id TEXT PRIMARY KEY)",
      "CREATE TABLE IF NOT EXISTS achievements (player TEXT NOT NULL, id TEXT NOT NULL, PRIMARY KEY (player, id))",
  };
  // IF NOT EXISTS lets this run on each opening of a database. It also means a table that exists
  // keeps its old columns: changing a definition above does not alter databases already made.
  for (const char* s : statements) exec(s, {});
}

void Store::create_player(const std::string& id, const std::string& session_hash, std::int64_t now) {
  // A plain INSERT on purpose of the keys: id is the primary key and session_hash is unique, so a
  // clash on either fails and leaves the existing player as it was.
  exec("INSERT INTO players (id, session_hash, created) VALUES (?, ?, ?)", {id, session_hash, now});
}

std::optional<std::string> Store::player_by_session(const std::string& session_hash) {
  auto r = exec("SELECT id FROM players WHERE session_hash = ?", {session_hash});
  if (r.rows.empty()) return std::nullopt;
  return r.rows[0][0];
}

bool Store::has_player(const std::string& id) { return !exec("SELECT 1 FROM players WHERE id = ?", {id}).rows.empty(); }

std::vector<std::string> Store::players() {
  std::vector<std::string> out;
  // Two players may share a created time; sorting by id as well keeps their order the same from
  // call to call.
  for (auto& row : exec("SELECT id FROM players ORDER BY created, id", {}).rows) out.push_back(row[0].value_or(""));
  return out;
}

void Store::add_access_token(const std::string& hash, const std::string& player, std::int64_t now,
                             std::int64_t expires) {
  // The player's outdated tokens go as a new one comes, so the table stays small.
  exec("DELETE FROM tokens WHERE player = ? AND expires <= ?", {player, now});
  // No conflict clause here: a hash already in the table makes the statement fail, so a token
  // never passes from one player to another.
  exec("INSERT INTO tokens (hash, player, expires) VALUES (?, ?, ?)", {hash, player, expires});
}

std::optional<std::string> Store::player_by_access(const std::string& hash, std::int64_t now, bool* expired) {
  auto r = exec("SELECT player, expires FROM tokens WHERE hash = ?", {hash});
  // Cleared before the first return, so an unknown token leaves it false whatever the caller's
  // variable held.
  if (expired) *expired = false;
  if (r.rows.empty()) return std::nullopt;
  // The expiry moment itself is already too late: a token with expires 1000 is valid at 999 and
  // outdated at 1000, the same limit add_access_token uses to delete. The outdated row is left in
  // place, since without it the token would look unknown.
  if (to_int(r.rows[0][1]) <= now) {
    if (expired) *expired = true;
    return std::nullopt;
  }
  return r.rows[0][0];
}

std::optional<StoredRecord> Store::record(const std::string& player) {
  auto r = exec("SELECT build, is_dev, is_discord, is_temp, is_magic FROM records WHERE player = ?", {player});
  if (r.rows.empty()) return std::nullopt;
  // The cells are read by position, so the indexes below must follow the column order of the
  // SELECT.
  const auto& row = r.rows[0];
  StoredRecord s;
  s.build = static_cast<int>(to_int(row[0]));
  s.is_dev = to_int(row[1]) != 0;
  s.is_discord = to_int(row[2]) != 0;
  s.is_temp = to_int(row[3]) != 0;
  s.is_magic = to_int(row[4]) != 0;
  return s;
}

void Store::put_record(const std::string& player, const StoredRecord& s) {
  // SqlValue holds only integers and strings, so flags are stored as 1 or 0; record() reads any
  // non-zero number as true.
  auto b = [](bool v) { return std::int64_t{v ? 1 : 0}; };
  exec("INSERT INTO records (player, build, is_dev, is_discord, is_temp, is_magic) VALUES (?, ?, ?, ?, ?, ?) "
       "ON CONFLICT (player) DO UPDATE SET build = excluded.build, is_dev = excluded.is_dev, "
       "is_discord = excluded.is_discord, is_temp = excluded.is_temp, is_magic = excluded.is_magic",
       {player, std::int64_t{s.build}, b(s.is_dev), b(s.is_discord), b(s.is_temp), b(s.is_magic)});
}

void Store::set_device_info(const std::string& player, const std::string& json) {
  exec("INSERT INTO devices (player, info) VALUES (?, ?) ON CONFLICT (player) DO UPDATE SET info = excluded.info",
       {player, json});
}

std::optional<std::string> Store::device_info(const std::string& player) {
  auto r = exec("SELECT info FROM devices WHERE player = ?", {player});
  if (r.rows.empty()) return std::nullopt;
  return r.rows[0][0];
}

void Store::put_values(const std::string& player, const std::map<std::string, std::string>& values) {
  // Keys that are not in the map keep their stored values, and an empty map runs no statement.
  for (const auto& [key, value] : values)
    exec("INSERT INTO saves (player, key, value) VALUES (?, ?, ?) "
         "ON CONFLICT (player, key) DO UPDATE SET value = excluded.value",
         {player, key, value});
}

std::map<std::string, std::string> Store::values(const std::string& player, const std::vector<std::string>& keys) {
  std::map<std::string, std::string> out;
  for (const auto& key : keys) {
    auto r = exec("SELECT value FROM saves WHERE player = ? AND key = ?", {player, key});
    // A key with no saved value is left out of the result, so the caller can tell it from one
    // saved as an empty string.
    if (!r.rows.empty() && r.rows[0][0]) out[key] = *r.rows[0][0];
  }
  return out;
}

void Store::set_achievement_ids(const std::vector<std::string>& ids) {
  // Clearing the table first is what makes this a replacement and not a merge. Achievements that
  // players have completed are in another table and stay.
  exec("DELETE FROM achievement_ids", {});
  for (const auto& id : ids) exec("INSERT INTO achievement_ids (id) VALUES (?) ON CONFLICT (id) DO NOTHING", {id});
}

bool Store::has_achievement_id(const std::string& id) {
  return !exec("SELECT 1 FROM achievement_ids WHERE id = ?", {id}).rows.empty();
}

std::vector<std::string> Store::achievement_ids() {
  std::vector<std::string> out;
  for (auto& row : exec("SELECT id FROM achievement_ids ORDER BY id", {}).rows) out.push_back(row[0].value_or(""));
  return out;
}

std::vector<std::string> Store::completed_achievements(const std::string& player) {
  std::vector<std::string> out;
  for (auto& row : exec("SELECT id FROM achievements WHERE player = ? ORDER BY id", {player}).rows)
    out.push_back(row[0].value_or(""));
  return out;
}

void Store::complete_achievement(const std::string& player, const std::string& id) {
  // Completing an achievement twice changes nothing. The id is not compared with achievement_ids
  // here; a caller that wants only known ids asks has_achievement_id first.
  exec("INSERT INTO achievements (player, id) VALUES (?, ?) ON CONFLICT (player, id) DO NOTHING", {player, id});
}

std::optional<std::string> Store::setting(const std::string& name) {
  auto r = exec("SELECT value FROM settings WHERE name = ?", {name});
  if (r.rows.empty()) return std::nullopt;
  return r.rows[0][0];
}

void Store::set_setting(const std::string& name, const std::string& value) {
  exec("INSERT INTO settings (name, value) VALUES (?, ?) ON CONFLICT (name) DO UPDATE SET value = excluded.value",
       {name, value});
}

int Store::add_events(const std::string& installation,
                      const std::vector<std::pair<std::int64_t, std::string>>& events) {
  int stored = 0;
  // A skipped duplicate adds 0 changes and a new event adds 1. With numbers 1 and 2 stored, a
  // batch of 2, 3 and 4 returns 2, so a batch can be sent again without storing its events twice.
  for (const auto& [seq, body] : events)
    stored += static_cast<int>(
        exec("INSERT INTO events (installation, seq, body) VALUES (?, ?, ?) ON CONFLICT (installation, seq) DO NOTHING",
             {installation, seq, body})
            .changes);
  return stored;
}

std::unique_ptr<Store> open_store(const std::string& db, std::string* why) {
  // rfind with position 0 looks for the prefix at the start only. A file called "postgres.db"
  // lacks the "://" and opens as SQLite.
  if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0) return open_postgres(db, why);
  return open_sqlite(db, why);
}

}  // namespace lantern::backend
