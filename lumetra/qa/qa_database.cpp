// The SQLite file of the printer tests.
#include "lumetra/qa/qa_database.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

namespace lumetra::qa {

// A prepared statement, finalised when it goes.
class Statement {
 public:
  // A failed prepare is kept in rc_ instead of being reported here. stmt_ is then null, the binds
  // do nothing but return an error code, and Step returns the stored code. Callers can therefore
  // chain binds and test the result of Step alone.
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return rc_ == SQLITE_OK; }
  Statement& Bind(int i, const std::string& s) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary, such as the dumped JSON
    // in AddRecord, may be gone before Step. Parameters count from 1.
    sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int i, double v) {
    sqlite3_bind_double(stmt_, i, v);
    return *this;
  }
  Statement& Bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  // Without this overload a plain int would be ambiguous: it converts equally well to double and
  // to int64_t.
  Statement& Bind(int i, int v) { return Bind(i, static_cast<int64_t>(v)); }
  // An empty optional is stored as NULL, which OptionalInt turns back into an empty optional on
  // reading.
  Statement& Bind(int i, const std::optional<int>& v) {
    if (v) return Bind(i, *v);
    sqlite3_bind_null(stmt_, i);
    return *this;
  }
  Statement& BindNull(int i) {
    sqlite3_bind_null(stmt_, i);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return rc_ == SQLITE_OK ? sqlite3_step(stmt_) : rc_; }
  // A reset alone keeps the bound values. They are cleared too, so that a parameter left unbound
  // in the next round is NULL and not the value of the row before.
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  // Columns count from 0, unlike the parameters of Bind. The column readers are meaningful only
  // after Step has returned SQLITE_ROW.
  int64_t Int(int c) const { return sqlite3_column_int64(stmt_, c); }
  double Real(int c) const { return sqlite3_column_double(stmt_, c); }
  bool IsNull(int c) const { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
  // The text is fetched before its length, because fetching may convert the value and the length
  // has to be that of the converted text. NULL gives an empty string.
  std::string Text(int c) const {
    const unsigned char* t = sqlite3_column_text(stmt_, c);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt_, c)))
             : std::string();
  }
  // A NULL column would read as the number 0, so it has to be told apart before Int is called.
  std::optional<int> OptionalInt(int c) const {
    if (IsNull(c)) return std::nullopt;
    return static_cast<int>(Int(c));
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  // Holds the result of the prepare only; errors of later steps are returned by Step and not
  // stored.
  int rc_ = SQLITE_OK;
};

namespace {

// A write transaction (BEGIN IMMEDIATE: the lock is taken at once, so that what is read in it
// is still true when it is written), rolled back unless committed.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) { rc_ = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); }
  // Early returns in Upgrade and AddRecord rely on this: leaving the scope without Commit undoes
  // what was written since BEGIN. If BEGIN itself failed there is nothing to undo.
  ~Transaction() {
    if (rc_ == SQLITE_OK && !done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  bool ok() const { return rc_ == SQLITE_OK; }
  bool Commit() {
    // Set before the COMMIT is tried, because a failed one is rolled back right here and the
    // destructor must not do it again. SQLite can leave the transaction open after a failed
    // COMMIT, for instance when the file is busy.
    done_ = true;
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }

 private:
  sqlite3* db_;
  int rc_ = SQLITE_OK;
  bool done_ = false;
};

// ReadRecord reads these columns by position, 0 for id to 10 for verdicts. A change of order or a
// new column has to be made in both places.
const char* const kRecordColumns =
    "id, printer, kind, measured_at, recorded_at, illumination, ambient, note, source, passed, verdicts";

// Fills everything but the steps, which are in another table; Select adds them with LoadSteps.
Record ReadRecord(const Statement& s) {
  Record r;
  r.id = s.Int(0);
  r.printer = s.Text(1);
  ParseKind(s.Text(2), r.kind);
  r.measuredAt = s.Text(3);
  r.recordedAt = s.Text(4);
  r.illumination = s.Real(5);
  r.ambient = s.Real(6);
  r.note = s.Text(7);
  r.source = s.Text(8);
  r.passed = s.Int(9) != 0;
  // Records made under schema version 1 have NULL here, since step 2 adds the column without a
  // default. Their verdicts stay empty, while passed comes from a column of its own.
  if (!s.IsNull(10)) {
    Verdicts v;
    // The last argument turns exceptions off: text that is not JSON gives a discarded value, and
    // the record is still returned, without verdicts.
    const nlohmann::json j = nlohmann::json::parse(s.Text(10), nullptr, false);
    if (!j.is_discarded() && VerdictsFromJson(j, v)) r.verdicts = v;
  }
  return r;
}

// Follows symbolic links. Any failure of stat counts as absent, and Open takes its message from
// the errno left behind.
bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

// Step n takes a database from version n - 1 to n, and a new file runs through all of them. A step
// already in use must keep its text: databases past it do not run it again, so an edit would give
// two layouts under one version number. A new layout needs a new case and a higher kSchemaVersion.
std::string SchemaStep(int version) {
  switch (version) {
    case 1:
      // AUTOINCREMENT keeps the id of a deleted record from being given out again. The cascade to
      // densities works only while foreign keys are on, which Open sees to. Densities are keyed by
      // position and not by level, so one record may hold the same level twice.
      return "CREATE TABLE records ("
             " id INTEGER PRIMARY KEY AUTOINCREMENT,"
             " printer TEXT NOT NULL,"
             " kind TEXT NOT NULL CHECK (kind IN ('acceptance', 'constancy')),"
             " recorded_at TEXT NOT NULL,"
             " illumination REAL NOT NULL,"
             " ambient REAL NOT NULL,"
             " note TEXT NOT NULL DEFAULT '',"
             " passed INTEGER NOT NULL CHECK (passed IN (0, 1)));"
             "CREATE TABLE densities ("
             " record_id INTEGER NOT NULL REFERENCES records(id) ON DELETE CASCADE,"
             " position INTEGER NOT NULL,"
             " level INTEGER NOT NULL CHECK (level BETWEEN 0 AND 255),"
             " density REAL NOT NULL,"
             " PRIMARY KEY (record_id, position));";
    case 2:
      // SQLite adds a NOT NULL column only with a default that is not NULL, so measured_at starts
      // empty and the UPDATE then gives older records their recording time.
      return "ALTER TABLE records ADD COLUMN measured_at TEXT NOT NULL DEFAULT '';"
             "UPDATE records SET measured_at = recorded_at;"
             "ALTER TABLE records ADD COLUMN source TEXT NOT NULL DEFAULT '';"
             "ALTER TABLE records ADD COLUMN verdicts TEXT;"
             "CREATE INDEX records_by_printer ON records (printer, measured_at, id);"
             "CREATE TABLE printers ("
             " printer TEXT PRIMARY KEY,"
             " light REAL NOT NULL, mid REAL NOT NULL, difference REAL NOT NULL, conformance REAL NOT NULL,"
             " light_level INTEGER, mid_level INTEGER, high_level INTEGER, low_level INTEGER);";
    default:
      // Executing an empty text succeeds without doing anything, so a kSchemaVersion raised
      // without its case would mark databases as upgraded that were not.
      return std::string();
  }
}

std::unique_ptr<Database> Database::Open(const std::string& path, bool create, std::string& error, int busyMs) {
  if (path.empty()) {
    error = "no database file given";
    return nullptr;
  }
  // Has to be found out before SQLite opens the path, which may create the file. The cleanup at
  // the end uses it to tell a file made by this call from one that was there.
  const bool existed = FileExists(path);
  if (!create && !existed) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  // Only a file is a database: SQLite would call a pipe an I/O error (or wait on it).
  struct stat info {};
  // stat follows a symbolic link, so a link to a regular file is accepted.
  if (existed && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    error = path + (S_ISDIR(info.st_mode) ? " is a folder, not a database file"
                                          : " is no file (a device, a pipe or a socket)");
    return nullptr;
  }
  sqlite3* raw = nullptr;
  // FULLMUTEX makes SQLite serialise the calls on this connection. Without create, a file that
  // vanishes after the check above is an error and not made anew.
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // The object takes over the handle even when opening failed: SQLite usually hands one out in
  // that case too, which has to be closed and holds the message that Error reads.
  std::unique_ptr<Database> db(new Database(raw, path));
  if (rc == SQLITE_OK) {
    // Error needs the extended codes to tell the unfinished journal from other read-only cases.
    // Comparisons with a primary code therefore mask the low byte: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xFF is 5, SQLITE_BUSY.
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, busyMs);
    // Foreign keys are a setting of the connection, not of the file, and cannot be switched inside
    // a transaction, so this comes before Upgrade.
    if (db->Exec("PRAGMA foreign_keys = ON", error) && db->Upgrade(error)) return db;
  } else {
    error = db->Error("cannot be opened");
  }
  // A new database that could not be set up (a full disk) is not left behind as an empty file;
  // one that another process is setting up at the same time (busy) is theirs.
  const bool busy = (sqlite3_errcode(raw) & 0xFF) == SQLITE_BUSY;
  // Closes the connection before the file is looked at and perhaps removed; the error code above
  // had to be read while it was still open.
  db.reset();
  struct stat made {};
  // lstat does not follow a symbolic link, so a link at path is left alone. A file with any
  // content stays as well.
  if (!existed && !busy && ::lstat(path.c_str(), &made) == 0 && S_ISREG(made.st_mode) && made.st_size == 0) {
    ::unlink(path.c_str());
  }
  return nullptr;
}

Database::~Database() { sqlite3_close_v2(db_); }

// Describes the latest SQLite call on the connection, so it belongs directly after the call that
// failed. The order of the tests matters, from the special cases to the general text.
std::string Database::Error(const std::string& what) const {
  const int code = sqlite3_errcode(db_);
  if ((code & 0xFF) == SQLITE_NOTADB) return path_ + " is not an SQLite database";
  if ((code & 0xFF) == SQLITE_BUSY) {
    return path_ + " is being written by another program and stayed locked: try again";
  }
  // Compared unmasked, and before the general read-only test, which would catch both: 264 and 776
  // have the low byte 8, SQLITE_READONLY.
  if (code == SQLITE_READONLY_ROLLBACK || code == SQLITE_READONLY_RECOVERY) {
    // A change another program did not finish (its journal is beside the file) is undone before
    // the file can be read, which needs the right to write.
    return path_ + " holds a change another program did not finish, which is undone only where the file may be "
                   "written: it cannot be read here";
  }
  if ((code & 0xFF) == SQLITE_READONLY) return path_ + " can only be read here: " + sqlite3_errmsg(db_);
  return path_ + ": " + what + ": " + sqlite3_errmsg(db_);
}

// Runs all statements of the text in turn and stops at the first error; SchemaStep depends on
// this, as its texts hold several.
bool Database::Exec(const std::string& sql, std::string& error) {
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  error = Error("cannot be read or written");
  return false;
}

// Recognises the file, then brings it to kSchemaVersion. The steps, the version and the
// application id are written in one transaction, so a failure leaves the database at its old
// version with its old tables.
bool Database::Upgrade(std::string& error) {
  auto pragma = [&](const char* sql, int64_t& value) {
    Statement s(db_, sql);
    if (s.Step() != SQLITE_ROW) {
      error = Error("cannot be read");
      return false;
    }
    value = s.Int(0);
    return true;
  };
  int64_t version = 0;
  int64_t application = 0;
  // Counts what sqlite_master lists, indexes included; 0 means that nothing has been created in
  // the database yet.
  int64_t tables = 0;
  auto look = [&] {
    return pragma("PRAGMA user_version", version) && pragma("PRAGMA application_id", application) &&
           pragma("SELECT count(*) FROM sqlite_master", tables);
  };
  if (!look()) return false;
  openedVersion_ = static_cast<int>(version);
  // A current database returns before the transaction, so opening it takes no write lock and does
  // not wait for a writer's turn.
  if (version == kSchemaVersion && application == kApplicationId) return true;

  auto foreign = [&] {
    // Without the right application id, only a wholly blank database passes, with id, version and
    // table count all 0. An id of 0 with three tables is refused, so the tables of another program
    // are not mixed with these.
    if (application != kApplicationId && (application != 0 || version != 0 || tables != 0)) {
      error = path_ + " is a database of another program, not of lumetra-qa";
      return true;
    }
    if (version > kSchemaVersion) {
      error = path_ + " has schema version " + std::to_string(version) + " of a newer lumetra-qa; this one knows up to " +
              std::to_string(kSchemaVersion) + " and leaves it as it is";
      return true;
    }
    return false;
  };
  if (foreign()) return false;

  // Another program may be upgrading at the same time: look again inside the transaction.
  Transaction t(db_);
  if (!t.ok()) {
    error = Error("cannot be upgraded");
    return false;
  }
  if (!look()) return false;
  openedVersion_ = static_cast<int>(version);
  if (foreign()) return false;
  // A new file, version 0, begins with step 1; a file at version 1 begins with step 2.
  for (int step = static_cast<int>(version) + 1; step <= kSchemaVersion; ++step) {
    if (!Exec(SchemaStep(step), error)) return false;
  }
  if (!Exec("PRAGMA user_version = " + std::to_string(kSchemaVersion), error) ||
      !Exec("PRAGMA application_id = " + std::to_string(kApplicationId), error)) {
    return false;
  }
  if (!t.Commit()) {
    error = Error("cannot be upgraded");
    return false;
  }
  return true;
}

// A printer without a row gets the default tolerances and true, so the caller cannot tell it from
// one whose stored values equal the defaults.
bool Database::GetTolerances(const std::string& printer, Tolerances& out, std::string& error) {
  Statement s(db_,
              "SELECT light, mid, difference, conformance, light_level, mid_level, high_level, low_level "
              "FROM printers WHERE printer = ?");
  s.Bind(1, printer);
  const int rc = s.Step();
  if (rc == SQLITE_DONE) {
    out = Tolerances();
    return true;
  }
  if (rc != SQLITE_ROW) {
    error = Error("cannot be read");
    return false;
  }
  Tolerances t;
  t.light = s.Real(0);
  t.mid = s.Real(1);
  t.difference = s.Real(2);
  t.conformance = s.Real(3);
  t.lightLevel = s.OptionalInt(4);
  t.midLevel = s.OptionalInt(5);
  t.highLevel = s.OptionalInt(6);
  t.lowLevel = s.OptionalInt(7);
  out = t;
  return true;
}

// Replaces the whole row: a level that is empty in t overwrites a stored one with NULL. The values
// are checked before the database is touched. A single statement is atomic by itself, so no
// Transaction is needed.
bool Database::SetTolerances(const std::string& printer, const Tolerances& t, std::string& error) {
  if (!CheckTolerances(t, error)) return false;
  Statement s(db_,
              "INSERT INTO printers (printer, light, mid, difference, conformance, light_level, mid_level, "
              "high_level, low_level) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
              "ON CONFLICT (printer) DO UPDATE SET light = excluded.light, mid = excluded.mid, "
              "difference = excluded.difference, conformance = excluded.conformance, "
              "light_level = excluded.light_level, mid_level = excluded.mid_level, "
              "high_level = excluded.high_level, low_level = excluded.low_level");
  s.Bind(1, printer).Bind(2, t.light).Bind(3, t.mid).Bind(4, t.difference).Bind(5, t.conformance);
  s.Bind(6, t.lightLevel).Bind(7, t.midLevel).Bind(8, t.highLevel).Bind(9, t.lowLevel);
  if (s.Step() != SQLITE_DONE) {
    error = Error("cannot be written");
    return false;
  }
  return true;
}

// Appends to r.steps, so the record has to come with none, as ReadRecord returns it. The order by
// position restores the order in which AddRecord was given the steps.
bool Database::LoadSteps(Record& r, std::string& error) {
  Statement s(db_, "SELECT level, density FROM densities WHERE record_id = ? ORDER BY position");
  s.Bind(1, r.id);
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) r.steps.push_back(MeasuredStep{static_cast<int>(s.Int(0)), s.Real(1)});
  if (rc != SQLITE_DONE) {
    error = Error("cannot be read");
    return false;
  }
  return true;
}

// tail becomes part of the SQL text, so values belong in ? parameters set by bind. The records are
// collected first and their steps fetched afterwards, one query for each. out is replaced only
// when all of it was read.
bool Database::Select(const std::string& tail, const std::function<void(Statement&)>& bind,
                      std::vector<Record>& out, std::string& error) {
  const std::string sql = std::string("SELECT ") + kRecordColumns + " FROM records " + tail;
  Statement s(db_, sql.c_str());
  bind(s);
  std::vector<Record> records;
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) records.push_back(ReadRecord(s));
  if (rc != SQLITE_DONE) {
    error = Error("cannot be read");
    return false;
  }
  for (Record& r : records) {
    if (!LoadSteps(r, error)) return false;
  }
  out = std::move(records);
  return true;
}

// Picks the latest passed acceptance test measured no later than measuredAt. The times are
// compared as text, so they need a form that sorts by time. On a tie the higher id wins: of
// records 3 and 7 with the same time, 7 is taken. Finding none is no error: out is then empty and
// the result true.
bool Database::Baseline(const std::string& printer, const std::string& measuredAt, std::optional<Record>& out,
                        std::string& error) {
  std::vector<Record> found;
  if (!Select("WHERE printer = ? AND kind = 'acceptance' AND passed = 1 AND measured_at <= ? "
              "ORDER BY measured_at DESC, id DESC LIMIT 1",
              [&](Statement& s) { s.Bind(1, printer).Bind(2, measuredAt); }, found, error)) {
    return false;
  }
  out.reset();
  if (!found.empty()) out = std::move(found.front());
  return true;
}

// Tolerances and baseline are read inside the write transaction, so no other program can change
// them between the judgement and the insert. record's id, time and verdicts are filled in before
// the commit, so after false they may be set although no row exists.
bool Database::AddRecord(Record& record, std::string& error) {
  Transaction t(db_);
  if (!t.ok()) {
    error = Error("cannot be written");
    return false;
  }
  Tolerances tolerances;
  if (!GetTolerances(record.printer, tolerances, error)) return false;
  std::optional<Record> baseline;
  // An acceptance test is judged without a baseline, so the query is skipped. For a constancy test
  // with no earlier passed acceptance, Judge gets nullptr.
  if (record.kind == eKind::Constancy && !Baseline(record.printer, record.measuredAt, baseline, error)) return false;
  Verdicts verdicts;
  if (!Judge(record.kind, record.steps, record.illumination, record.ambient, tolerances,
             baseline ? &*baseline : nullptr, verdicts, error)) {
    return false;
  }
  record.recordedAt = UtcNow();
  record.passed = verdicts.passed;
  record.verdicts = verdicts;

  Statement insert(db_,
                   "INSERT INTO records (printer, kind, measured_at, recorded_at, illumination, ambient, note, source, "
                   "passed, verdicts) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.Bind(1, record.printer).Bind(2, std::string(KindName(record.kind))).Bind(3, record.measuredAt);
  insert.Bind(4, record.recordedAt).Bind(5, record.illumination).Bind(6, record.ambient).Bind(7, record.note);
  insert.Bind(8, record.source).Bind(9, record.passed ? 1 : 0).Bind(10, VerdictsJson(verdicts).dump());
  if (insert.Step() != SQLITE_DONE) {
    error = Error("cannot be written");
    return false;
  }
  // Has to be read before the densities go in, because each of those inserts changes the last row
  // id of the connection.
  record.id = sqlite3_last_insert_rowid(db_);
  Statement density(db_, "INSERT INTO densities (record_id, position, level, density) VALUES (?, ?, ?, ?)");
  // One prepared statement serves all the steps. The index, counted from 0, is stored as the
  // position; a failure at any step returns and undoes the record as well.
  for (size_t i = 0; i < record.steps.size(); ++i) {
    density.Bind(1, record.id).Bind(2, static_cast<int64_t>(i)).Bind(3, record.steps[i].level);
    density.Bind(4, record.steps[i].density);
    if (density.Step() != SQLITE_DONE) {
      error = Error("cannot be written");
      return false;
    }
    density.Reset();
  }
  if (!t.Commit()) {
    error = Error("cannot be written");
    return false;
  }
  return true;
}

// A printer without records gives an empty list and true. Records with the same measuring time
// come in the order of their ids.
bool Database::Records(const std::string& printer, std::vector<Record>& out, std::string& error) {
  return Select("WHERE printer = ? ORDER BY measured_at, id", [&](Statement& s) { s.Bind(1, printer); }, out, error);
}

// Unlike Records, an empty result is an error here, and out is then left as it was.
bool Database::Find(int64_t id, Record& out, std::string& error) {
  std::vector<Record> found;
  if (!Select("WHERE id = ?", [&](Statement& s) { s.Bind(1, id); }, found, error)) return false;
  if (found.empty()) {
    error = path_ + " holds no record " + std::to_string(id);
    return false;
  }
  out = std::move(found.front());
  return true;
}

// Names come from both tables, so a printer shows up with records only or with tolerances only.
// UNION drops the duplicates, and out is replaced only after the last row was read.
bool Database::Printers(std::vector<std::string>& out, std::string& error) {
  Statement s(db_, "SELECT printer FROM records UNION SELECT printer FROM printers ORDER BY 1");
  std::vector<std::string> names;
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) names.push_back(s.Text(0));
  if (rc != SQLITE_DONE) {
    error = Error("cannot be read");
    return false;
  }
  out = std::move(names);
  return true;
}

}  // namespace lumetra::qa
