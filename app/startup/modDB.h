#pragma once
// Opening and closing the program's databases under the project transaction: a project
// database is worked on inside one transaction of the default workspace from its open to
// the next save (commit, then a new one) or its close (rollback); the system database is
// never under a transaction.

#include <memory>
#include <string>

#include "common/dao/dao.h"

namespace dorn::modDB {

// Opens the database at path (the file found without regard to case) through
// modGlobal::DbWorkspace, made when missing, into db, and begins the transaction unless it
// is the system database. The connect string's password is accepted and not applied:
// these databases carry none. Shows the missing-file, wrong-database or error box and
// returns false on failure; db is untouched when no file is there. readOnly: the file is
// only read, outside every transaction, so that it holds no lock between statements and
// another process that has the project open can still commit.
bool OpenDb(const std::string& path, std::shared_ptr<dao::Database>& db, const std::string& connect,
            bool readOnly = false);

// Rolls back the transaction this handle began (errors ignored, e.g. none pending), closes
// the database and clears db.
void CloseDb(std::shared_ptr<dao::Database>& db);

// The connect string callers pass: ";pwd=" and the database password setting (the
// environment variable DORN_DB_PASSWORD, empty when unset). Never shown or logged.
std::string ConnectString();

// The system database file of the program folder.
std::string SystemDbPath();

}  // namespace dorn::modDB
