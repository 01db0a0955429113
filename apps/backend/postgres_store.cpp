/*
 * Runs the store's SQL on one PostgreSQL connection. open_postgres() connects and hands the
 * connection to a PostgresStore, whose constructor makes the tables under an advisory lock and
 * whose destructor closes it. Statements go through exec(), which renumbers the placeholders,
 * sends the parameters as text and copies the rows out; a mutex lets one thread at a time use the
 * connection.
 */
#include <libpq-fe.h>

#include <mutex>

#include "store.h"

namespace lantern::backend {
namespace {

// "?" placeholders become PostgreSQL's "$1", "$2", ... (the statements hold
// no quoted question marks).
std::string numbered(const std::string& sql) {
  // Example: "a = ? AND b = ?" becomes "a = $1 AND b = $2", so parameters are matched by their
  // order.
  std::string out;
  int n = 0;
  for (char c : sql) {
    if (c == '?') out += "$" + std::to_string(++n);
    else out += c;
  }
  return out;
}

class PostgresStore : public Store {
 public:
  explicit PostgresStore(PGconn* c) : conn_(c) {
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);  // "already exists, skipping"
    // Two back-ends starting at once on a fresh database would race on the
    // tables: the first takes the lock, the other then finds them made.
    exec("SELECT pg_advisory_lock(7305)", {});
    try {
      create_schema();
    } catch (...) {
      exec("SELECT pg_advisory_unlock(7305)", {});
      throw;
    }
    exec("SELECT pg_advisory_unlock(7305)", {});
  }
  ~PostgresStore() override { PQfinish(conn_); }

 protected:
  SqlResult exec(const std::string& sql, const std::vector<SqlValue>& params) override {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    texts.reserve(params.size());
    for (const auto& p : params) {
      if (const auto* n = std::get_if<std::int64_t>(&p)) texts.push_back(std::to_string(*n));
      else texts.push_back(std::get<std::string>(p));
    }
    std::vector<const char*> values;
    // These pointers lead into `texts`, so they are taken once it is full and it must outlive the
    // call below.
    for (const auto& t : texts) values.push_back(t.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) PQreset(conn_);
    PGresult* r = PQexecParams(conn_, numbered(sql).c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0);
    // Frees the result on the throw below as well as on a normal return.
    struct Clear {
      PGresult* r;
      ~Clear() { PQclear(r); }
    } clear{r};
    const auto status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw StoreError(PQerrorMessage(conn_));
    SqlResult out;
    for (int row = 0; row < PQntuples(r); ++row) {
      std::vector<std::optional<std::string>> cells;
      for (int c = 0; c < PQnfields(r); ++c) {
        if (PQgetisnull(r, row, c)) cells.emplace_back();
        else cells.emplace_back(std::string(PQgetvalue(r, row, c), static_cast<std::size_t>(PQgetlength(r, row, c))));
      }
      out.rows.push_back(std::move(cells));
    }
    const char* changed = PQcmdTuples(r);
    // PQcmdTuples gives an empty string for statements without a row count, such as CREATE TABLE;
    // that counts as 0.
    out.changes = changed && *changed ? std::stoll(changed) : 0;
    return out;
  }

 private:
  PGconn* conn_;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<Store> open_postgres(const std::string& conninfo, std::string* why) {
  PGconn* c = PQconnectdb(conninfo.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    if (why) *why = PQerrorMessage(c);
    PQfinish(c);
    return nullptr;
  }
  try {
    return std::make_unique<PostgresStore>(c);
  } catch (const StoreError& e) {
    if (why) *why = e.what();
    return nullptr;
  }
}

}  // namespace lantern::backend
