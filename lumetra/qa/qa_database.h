// The database of a site's printer tests: one SQLite file, its schema versioned (PRAGMA
// user_version, upgraded in place by the steps below), every change in one transaction, so that
// several programs may record into it at once. No Qt here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lumetra/calibration/calibration_record.h"
#include "lumetra/qa/qa_records.h"

struct sqlite3;

namespace lumetra::qa {

class Statement;

// The schema this program writes, and its application id (PRAGMA application_id, "LmQA"), by
// which a database of another program is told apart.
constexpr int kSchemaVersion = 2;
constexpr int32_t kApplicationId = 0x4C6D5141;

// The statements that take a database from schema version - 1 to version (1: records and their
// densities; 2: the time measured, the verdicts, the measurement file's name, the printers'
// tolerances). Empty for other versions.
std::string SchemaStep(int version);

class Database {
 public:
  // Opens the file, creating it when create is set and it is missing, and brings an older schema
  // up to date (in one transaction; a database of a newer schema is refused, and so is a file
  // that is no SQLite database or one of another program). Waits up to busyMs for a writer of
  // another process. nullptr, with error, on failure.
  static std::unique_ptr<Database> Open(const std::string& path, bool create, std::string& error, int busyMs = 15000);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The schema version the file had when it was opened (0 for a new file).
  int OpenedVersion() const { return openedVersion_; }

  // Judges the measurement (against the printer's latest acceptance test that passed, measured
  // no later than it, for a constancy test) and stores it with its verdicts, all in one
  // transaction; the new record, with its id. False, with error, when it cannot be judged or
  // stored (nothing is stored then).
  bool AddRecord(Record& record, std::string& error);

  // The printer's records, oldest measured first. False, with error, on a database error.
  bool Records(const std::string& printer, std::vector<Record>& out, std::string& error);
  // One record; false with error "no record N" when there is none.
  bool Find(int64_t id, Record& out, std::string& error);
  // The printers that have records or tolerances, by name.
  bool Printers(std::vector<std::string>& out, std::string& error);

  // The printer's tolerances (the defaults where none were set).
  bool GetTolerances(const std::string& printer, Tolerances& out, std::string& error);
  bool SetTolerances(const std::string& printer, const Tolerances& t, std::string& error);

  // The record a constancy test of the printer measured at measuredAt is judged against.
  bool Baseline(const std::string& printer, const std::string& measuredAt, std::optional<Record>& out,
                std::string& error);

 private:
  Database(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  bool Upgrade(std::string& error);
  bool Exec(const std::string& sql, std::string& error);
  std::string Error(const std::string& what) const;
  bool LoadSteps(Record& r, std::string& error);
  // The records "SELECT <columns> FROM records <tail>" gives, its parameters bound by bind, each
  // with its densities.
  bool Select(const std::string& tail, const std::function<void(Statement&)>& bind, std::vector<Record>& out,
              std::string& error);

  sqlite3* db_ = nullptr;
  std::string path_;
  int openedVersion_ = 0;
};

}  // namespace lumetra::qa
