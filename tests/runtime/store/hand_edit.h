#pragma once
// A data file changed by hand, as anyone who can write the shared folder can: SQL run through a
// connection of its own, after the NOT NULL constraints of the file's tables have been taken
// off (so that a record or a layout can be made NULL too).

#include <sqlite3.h>

#include <string>

namespace trv::store::testing {

// Runs `sql` on the data file at `path`; SQLite's message, empty when it went through.
inline std::string handEdit(const std::string& path, const std::string& sql) {
  auto run = [&](const std::string& text) {
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
      error = sqlite3_errmsg(db);
    } else if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db);
    }
    sqlite3_close(db);
    return error;
  };
  // A new schema cookie has every connection read the changed tables again.
  const std::string loosen =
      "PRAGMA writable_schema=ON;"
      "UPDATE sqlite_schema SET sql = replace(sql, 'NOT NULL', '') "
      "WHERE name IN ('records', 'layout') AND sql LIKE '%NOT NULL%';"
      "PRAGMA writable_schema=OFF;";
  if (std::string e = run(loosen); !e.empty()) return e;
  sqlite3* db = nullptr;
  int cookie = 0;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      cookie = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  if (std::string e = run("PRAGMA schema_version = " + std::to_string(cookie + 1)); !e.empty())
    return e;
  return run(sql);
}

}  // namespace trv::store::testing
