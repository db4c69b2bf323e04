// Builds a database file of the program folder from its SQL script: the file is made
// afresh under a temporary name, the script runs in one transaction, and only a complete
// database replaces the old file.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: dorn_makedb <script.sql> <database>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "dorn_makedb: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream script;
    script << in.rdbuf();

    const std::filesystem::path target = argv[2];
    std::filesystem::path temp = target;
    temp += ".new";
    std::error_code ec;
    std::filesystem::remove(temp, ec);

    sqlite3* db = nullptr;
    if (sqlite3_open(temp.c_str(), &db) != SQLITE_OK) {
        std::cerr << "dorn_makedb: cannot create " << temp << "\n";
        sqlite3_close(db);
        return 1;
    }
    const std::string sql = "BEGIN;\n" + script.str() + "\nCOMMIT;";
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::cerr << "dorn_makedb: " << argv[1] << ": " << (message ? message : "error") << "\n";
        sqlite3_free(message);
        sqlite3_close(db);
        std::filesystem::remove(temp, ec);
        return 1;
    }
    sqlite3_close(db);
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::cerr << "dorn_makedb: cannot write " << target << ": " << ec.message() << "\n";
        return 1;
    }
    return 0;
}
