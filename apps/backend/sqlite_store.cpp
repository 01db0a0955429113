#include <sqlite3.h>

#include <mutex>

#include "store.h"

namespace lantern::backend {
namespace {

class SqliteStore : public Store {
 public:
  explicit SqliteStore(sqlite3* db) : db_(db) {
    // Several processes may share the file: wait for each other's writes.
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL", {});
    // With the WAL journal a commit survives a crash of the program; only a
    // power loss may take the last ones (the usual trade for WAL).
    exec("PRAGMA synchronous=NORMAL", {});
    create_schema();
  }
  ~SqliteStore() override { sqlite3_close(db_); }

 protected:
  SqlResult exec(const std::string& sql, const std::vector<SqlValue>& params) override {
    // Held to the end, because the error text and change count belong to the connection and
    // another thread's statement would replace them.
    std::lock_guard lock(mutex_);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) throw StoreError(sqlite3_errmsg(db_));
    struct Finalize {
      sqlite3_stmt* s;
      ~Finalize() { sqlite3_finalize(s); }
    } finalize{stmt};
    for (std::size_t i = 0; i < params.size(); ++i) {
      // SQLite numbers its parameters from 1, so params[0] goes to the first "?".
      const int at = static_cast<int>(i + 1);
      if (const auto* n = std::get_if<std::int64_t>(&params[i])) sqlite3_bind_int64(stmt, at, *n);
      else {
        const auto& s = std::get<std::string>(params[i]);
        sqlite3_bind_text(stmt, at, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
    }
    SqlResult out;
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) throw StoreError(sqlite3_errmsg(db_));
      std::vector<std::optional<std::string>> row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_NULL) row.emplace_back();
        else
          row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                       static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
      }
      out.rows.push_back(std::move(row));
    }
    // Only INSERT, UPDATE and DELETE set this count; after a SELECT it still holds the earlier
    // value.
    out.changes = sqlite3_changes(db_);
    return out;
  }

 private:
  sqlite3* db_;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<Store> open_sqlite(const std::string& file, std::string* why) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    if (why) *why = db ? sqlite3_errmsg(db) : "out of memory";
    // A failed open usually leaves a handle to be closed, after its message has been read; closing
    // null does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  try {
    return std::make_unique<SqliteStore>(db);
  } catch (const StoreError& e) {
    if (why) *why = e.what();
    return nullptr;
  }
}

}  // namespace lantern::backend
