#include "store.h"

#include "zxtl/zxtoolax6.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zxtl::detail {

namespace {

constexpr int kApplicationId = 0x525A3653; // "RZ6S"
constexpr int kSchemaVersion = 1;
constexpr int kDefaultTimeoutMs = 5000;
constexpr int kMaxTimeoutMs = 600000;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS setting_values ("
    " location INTEGER NOT NULL,"
    " base INTEGER NOT NULL,"
    " path TEXT NOT NULL COLLATE NOCASE,"
    " name TEXT NOT NULL COLLATE NOCASE,"
    " type INTEGER NOT NULL,"
    " value NOT NULL,"
    " PRIMARY KEY (location, base, path, name),"
    " CHECK ((type = 1 AND typeof(value) = 'integer' AND value BETWEEN 0 AND 4294967295)"
    "     OR (type = 2 AND typeof(value) = 'text')"
    "     OR (type = 3 AND typeof(value) = 'blob'))"
    ") WITHOUT ROWID";

LONG FromSqlite(int rc) {
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return 0;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return SETTING_E_LOCKED;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
    case SQLITE_ERROR: // a statement that does not fit the file's tables
        return SETTING_E_CORRUPT;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return SETTING_E_ACCESS_DENIED;
    case SQLITE_NOMEM:
        return SETTING_E_OUT_OF_MEMORY;
    case SQLITE_FULL:
        return SETTING_E_DISK_FULL;
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
        return SETTING_E_INVALID_ARG;
    default: // SQLITE_CANTOPEN, SQLITE_IOERR, SQLITE_PROTOCOL, ...
        return SETTING_E_UNAVAILABLE;
    }
}

LONG FromErrno(int err) {
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
        return SETTING_E_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
        return SETTING_E_DISK_FULL;
    case ENOMEM:
        return SETTING_E_OUT_OF_MEMORY;
    default:
        return SETTING_E_UNAVAILABLE;
    }
}

int TimeoutMs() {
    const char* text = std::getenv("RIDOREZO6_SETTINGS_TIMEOUT_MS");
    if (!text || !*text)
        return kDefaultTimeoutMs;
    char* end = nullptr;
    errno = 0;
    const long ms = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || ms < 0 || ms > kMaxTimeoutMs)
        return kDefaultTimeoutMs;
    return static_cast<int>(ms);
}

// Creates the missing folders of `dir`, new ones readable by the owner only
// (the store holds a user's settings).
LONG MakeFolders(const std::string& dir) {
    if (dir.empty())
        return 0;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : SETTING_E_UNAVAILABLE;
    for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/')
            continue;
        const std::string part = dir.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return FromErrno(errno);
    }
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : SETTING_E_UNAVAILABLE;
}

// An SQLite URI that opens `file` as immutable: no locks, no log files.
std::string ImmutableUri(const std::string& file) {
    std::string uri = file.front() == '/' ? "file://" : "file:";
    for (char c : file) {
        if (c == '%' || c == '?' || c == '#') {
            static const char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            uri += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    LONG Prepare(sqlite3* db, const char* sql) {
        return FromSqlite(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr));
    }
    sqlite3_stmt* get() const { return stmt_; }

    LONG BindInt(int index, sqlite3_int64 v) {
        return FromSqlite(sqlite3_bind_int64(stmt_, index, v));
    }
    LONG BindText(int index, std::string_view text) {
        // A non-null pointer, also for empty text: null would bind NULL.
        return FromSqlite(sqlite3_bind_text64(stmt_, index, text.empty() ? "" : text.data(),
                                              text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    }
    LONG BindBlob(int index, std::string_view bytes) {
        return FromSqlite(sqlite3_bind_blob64(stmt_, index, bytes.empty() ? "" : bytes.data(),
                                              bytes.size(), SQLITE_TRANSIENT));
    }
    LONG BindKey(int first, int location, int base, std::string_view path) {
        LONG r = BindInt(first, location);
        if (r == 0)
            r = BindInt(first + 1, base);
        if (r == 0)
            r = BindText(first + 2, path);
        return r;
    }
    int Step() { return sqlite3_step(stmt_); }

    std::string ColumnBytes(int col) const {
        const void* p = sqlite3_column_blob(stmt_, col);
        const int n = sqlite3_column_bytes(stmt_, col);
        return p && n > 0 ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n))
                          : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// One connection, closed (and any open transaction rolled back) on
// destruction, so that no path leaves a half-done write behind.
class Database {
public:
    enum class Mode {
        Read,   // the file must exist; nothing is written
        Modify, // the file must exist; may be written
        Create, // the file and its folders are created when missing
        // The file must exist; it is read without locks and without the
        // write-ahead log (see BeginRead).
        ReadImmutable,
    };

    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database() { Close(); }

    void Close() {
        if (!db_)
            return;
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    LONG Open(Mode mode) {
        const std::string file = StoreFile();
        if (file.empty())
            return SETTING_E_UNAVAILABLE;
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) {
            const int err = errno;
            if (mode != Mode::Create)
                return err == ENOENT ? SETTING_E_NOT_FOUND : FromErrno(err);
            if (err != ENOENT)
                return FromErrno(err);
            const std::size_t slash = file.find_last_of('/');
            if (slash != std::string::npos && slash > 0) {
                if (LONG r = MakeFolders(file.substr(0, slash)); r != 0)
                    return r;
            }
            // Created here rather than by SQLite so that only the owner may
            // read it; SQLite gives its log files the same permissions. An
            // empty file is an empty database.
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
            else if (errno != EEXIST)
                return FromErrno(errno);
        } else if (!S_ISREG(st.st_mode)) {
            return SETTING_E_UNAVAILABLE;
        }

        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
        if (mode == Mode::Create)
            flags |= SQLITE_OPEN_CREATE;
        std::string name = file;
        if (mode == Mode::ReadImmutable) {
            flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
            name = ImmutableUri(file);
        }
        const int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            if ((rc & 0xFF) != SQLITE_CANTOPEN)
                return FromSqlite(rc);
            // Tell why: the file may have gone between the check and the
            // open, or may not be ours to open.
            if (::access(file.c_str(), F_OK) != 0) {
                const int err = errno;
                if (err != ENOENT)
                    return FromErrno(err);
                if (mode != Mode::Create)
                    return SETTING_E_NOT_FOUND;
                const std::size_t slash = file.find_last_of('/');
                const std::string dir = slash == std::string::npos ? std::string(".")
                                        : slash == 0               ? std::string("/")
                                                                   : file.substr(0, slash);
                if (::access(dir.c_str(), W_OK) != 0)
                    return FromErrno(errno);
                return SETTING_E_UNAVAILABLE;
            }
            if (::access(file.c_str(), R_OK) != 0)
                return FromErrno(errno);
            return SETTING_E_UNAVAILABLE;
        }
        sqlite3_extended_result_codes(db_, 1);
        timeoutMs_ = TimeoutMs();
        sqlite3_busy_timeout(db_, timeoutMs_);
        return 0;
    }

    // Opens the file for reading and starts a read transaction, so that
    // the checks and the values read see one state of the file.
    //
    // A database in write-ahead-log mode needs its shared-memory file even
    // for reading. When the user may neither write the database nor create
    // that file beside it (a store shared read-only, say), and no log is
    // pending, the main file holds every committed value and is read as it
    // stands, without locks.
    LONG BeginRead(bool& tableExists) {
        LONG r = Open(Mode::Read);
        if (r == 0)
            r = Exec("BEGIN");
        if (r == 0)
            r = Prepare(false, tableExists);
        if (r != SETTING_E_ACCESS_DENIED && r != SETTING_E_UNAVAILABLE)
            return r;
        const std::string file = StoreFile();
        if (::access(file.c_str(), W_OK) == 0 || ::access(file.c_str(), R_OK) != 0 ||
            ::access((file + "-wal").c_str(), F_OK) == 0)
            return r;
        Close();
        r = Open(Mode::ReadImmutable);
        if (r == 0)
            r = Exec("BEGIN");
        if (r == 0)
            r = Prepare(false, tableExists);
        return r;
    }

    // Before a write: makes sure the file is in write-ahead-log mode, which
    // lets readers go on while one process writes. The mode is kept in the
    // file, so after the first write this changes nothing. The file is
    // looked at first, so that a database of another program is left as it
    // is. Must run outside a transaction.
    LONG UseWriteAheadLog() {
        // Switching needs the file to itself. While this connection reads the
        // file it may not wait for another one that wants to write (the two
        // could wait for each other for ever), so SQLite gives up at once
        // instead of calling the busy handler; the wait is done here.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
        for (int attempt = 0;; ++attempt) {
            bool tableExists = false;
            LONG r = Identify(tableExists);
            if (r == 0)
                r = Exec("PRAGMA journal_mode=WAL");
            if (r != SETTING_E_LOCKED || std::chrono::steady_clock::now() >= deadline)
                return r;
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 + attempt, 20)));
        }
    }

    sqlite3* get() const { return db_; }

    LONG Exec(const char* sql) {
        return FromSqlite(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
    }

    LONG QueryInt(const char* sql, sqlite3_int64& out) {
        Statement st;
        if (LONG r = st.Prepare(db_, sql); r != 0)
            return r;
        const int rc = st.Step();
        if (rc == SQLITE_ROW) {
            out = sqlite3_column_int64(st.get(), 0);
            return 0;
        }
        return rc == SQLITE_DONE ? SETTING_E_CORRUPT : FromSqlite(rc);
    }

    // Checks that the file is a settings store (or an empty database) of a
    // format this code knows; `tableExists` tells whether there is a table
    // of values yet. Sets `marked` when the file carries the store's id.
    LONG Identify(bool& tableExists, bool* marked = nullptr) {
        sqlite3_int64 appId = 0;
        sqlite3_int64 version = 0;
        sqlite3_int64 tables = 0;
        if (LONG r = QueryInt("PRAGMA application_id", appId); r != 0)
            return r;
        if (appId != 0 && appId != kApplicationId)
            return SETTING_E_CORRUPT; // somebody else's database
        if (LONG r = QueryInt("PRAGMA user_version", version); r != 0)
            return r;
        if (version > kSchemaVersion)
            return SETTING_E_UNAVAILABLE; // written by a newer version
        if (LONG r = QueryInt("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND "
                              "name = 'setting_values'",
                              tables);
            r != 0)
            return r;
        tableExists = tables != 0;
        if (appId == 0) {
            // Without our id the file must not hold anything but our table:
            // a database of another program is never written into.
            sqlite3_int64 others = 0;
            if (LONG r = QueryInt("SELECT count(*) FROM sqlite_schema WHERE name <> "
                                  "'setting_values' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                                  others);
                r != 0)
                return r;
            if (others != 0)
                return SETTING_E_CORRUPT;
        }
        if (marked)
            *marked = appId == kApplicationId;
        return 0;
    }

    // Identify, inside the open transaction; with `forWrite` an empty
    // database is made a settings store.
    LONG Prepare(bool forWrite, bool& tableExists) {
        bool marked = false;
        if (LONG r = Identify(tableExists, &marked); r != 0)
            return r;
        if (!marked) {
            if (forWrite) {
                const std::string header =
                    "PRAGMA application_id = " + std::to_string(kApplicationId) +
                    "; PRAGMA user_version = " + std::to_string(kSchemaVersion);
                if (LONG r = Exec(header.c_str()); r != 0)
                    return r;
            }
        }
        if (forWrite && !tableExists) {
            if (LONG r = Exec(kCreateTable); r != 0)
                return r;
            tableExists = true;
        }
        return 0;
    }

private:
    sqlite3* db_ = nullptr;
    int timeoutMs_ = kDefaultTimeoutMs;
};

// Reads the value columns (type, value) starting at `col` of the current row.
LONG DecodeValue(const Statement& st, int col, StoreValue& out) {
    sqlite3_stmt* s = st.get();
    const sqlite3_int64 type = sqlite3_column_int64(s, col);
    const int storage = sqlite3_column_type(s, col + 1);
    StoreValue v;
    v.type = static_cast<int>(type);
    switch (type) {
    case 1: {
        const sqlite3_int64 n = sqlite3_column_int64(s, col + 1);
        if (storage != SQLITE_INTEGER || n < 0 || n > 0xFFFFFFFFLL)
            return SETTING_E_CORRUPT;
        v.number = static_cast<std::uint32_t>(n);
        break;
    }
    case 2:
        if (storage != SQLITE_TEXT)
            return SETTING_E_CORRUPT;
        v.bytes = st.ColumnBytes(col + 1);
        break;
    case 3:
        if (storage != SQLITE_BLOB)
            return SETTING_E_CORRUPT;
        v.bytes = st.ColumnBytes(col + 1);
        break;
    default:
        return SETTING_E_CORRUPT;
    }
    out = std::move(v);
    return 0;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

bool IsUnder(std::string_view path, std::string_view root, bool recursive) {
    if (EqualNoCase(path, root))
        return true;
    if (!recursive)
        return false;
    if (root.empty())
        return true;
    return path.size() > root.size() && path[root.size()] == '\\' &&
           EqualNoCase(path.substr(0, root.size()), root);
}

} // namespace

std::string StoreFile() {
    if (const char* file = std::getenv("RIDOREZO6_SETTINGS"); file && *file)
        return file;
    constexpr const char* kRelative = "/ridorezo6/settings.db";
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + kRelative;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config" + kRelative;
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &pw, buffer, sizeof buffer, &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0])
        return std::string(found->pw_dir) + "/.config" + kRelative;
    return {};
}

LONG StoreRead(const StoreKey& key, StoreValue& value) {
    Database db;
    bool tableExists = false;
    if (LONG r = db.BeginRead(tableExists); r != 0)
        return r;
    if (!tableExists)
        return SETTING_E_NOT_FOUND;
    Statement st;
    LONG r = st.Prepare(db.get(), "SELECT type, value FROM setting_values WHERE location = ?1 "
                                  "AND base = ?2 AND path = ?3 AND name = ?4");
    if (r == 0)
        r = st.BindKey(1, key.location, key.base, key.path);
    if (r == 0)
        r = st.BindText(4, key.name);
    if (r != 0)
        return r;
    const int rc = st.Step();
    if (rc == SQLITE_DONE)
        return SETTING_E_NOT_FOUND;
    if (rc != SQLITE_ROW)
        return FromSqlite(rc);
    return DecodeValue(st, 0, value);
}

LONG StoreWrite(const StoreKey& key, const StoreValue& value) {
    Database db;
    if (LONG r = db.Open(Database::Mode::Create); r != 0)
        return r;
    if (LONG r = db.UseWriteAheadLog(); r != 0)
        return r;
    // IMMEDIATE takes the write lock at once, waiting for other writers
    // within the timeout, so the transaction can never fail half-way for
    // want of a lock.
    if (LONG r = db.Exec("BEGIN IMMEDIATE"); r != 0)
        return r;
    bool tableExists = false;
    if (LONG r = db.Prepare(true, tableExists); r != 0)
        return r;
    Statement st;
    LONG r = st.Prepare(db.get(),
                        "INSERT INTO setting_values (location, base, path, name, type, value) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (location, base, path, name) "
                        "DO UPDATE SET type = excluded.type, value = excluded.value");
    if (r == 0)
        r = st.BindKey(1, key.location, key.base, key.path);
    if (r == 0)
        r = st.BindText(4, key.name);
    if (r == 0)
        r = st.BindInt(5, value.type);
    if (r == 0) {
        switch (value.type) {
        case 1:
            r = st.BindInt(6, value.number);
            break;
        case 2:
            r = st.BindText(6, value.bytes);
            break;
        case 3:
            r = st.BindBlob(6, value.bytes);
            break;
        default:
            r = SETTING_E_INVALID_ARG;
        }
    }
    if (r != 0)
        return r;
    if (const int rc = st.Step(); rc != SQLITE_DONE)
        return FromSqlite(rc);
    return db.Exec("COMMIT");
}

LONG StoreDelete(const StoreKey& key) {
    Database db;
    if (LONG r = db.Open(Database::Mode::Modify); r != 0)
        return r;
    if (LONG r = db.UseWriteAheadLog(); r != 0)
        return r;
    if (LONG r = db.Exec("BEGIN IMMEDIATE"); r != 0)
        return r;
    bool tableExists = false;
    if (LONG r = db.Prepare(false, tableExists); r != 0)
        return r;
    if (!tableExists)
        return SETTING_E_NOT_FOUND;
    Statement st;
    LONG r = st.Prepare(db.get(), "DELETE FROM setting_values WHERE location = ?1 AND base = ?2 "
                                  "AND path = ?3 AND name = ?4");
    if (r == 0)
        r = st.BindKey(1, key.location, key.base, key.path);
    if (r == 0)
        r = st.BindText(4, key.name);
    if (r != 0)
        return r;
    if (const int rc = st.Step(); rc != SQLITE_DONE)
        return FromSqlite(rc);
    if (sqlite3_changes(db.get()) == 0)
        return SETTING_E_NOT_FOUND;
    return db.Exec("COMMIT");
}

LONG StoreList(int location, int base, const std::string& path, bool recursive,
               std::vector<StoreRow>& rows) {
    rows.clear();
    Database db;
    bool tableExists = false;
    if (LONG r = db.BeginRead(tableExists); r != 0)
        return r == SETTING_E_NOT_FOUND ? 0 : r;
    if (!tableExists)
        return 0;
    Statement st;
    LONG r = st.Prepare(db.get(), "SELECT path, name, type, value FROM setting_values WHERE "
                                  "location = ?1 AND base = ?2 ORDER BY path, name");
    if (r == 0)
        r = st.BindInt(1, location);
    if (r == 0)
        r = st.BindInt(2, base);
    if (r != 0)
        return r;
    std::vector<StoreRow> found;
    for (;;) {
        const int rc = st.Step();
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            return FromSqlite(rc);
        StoreRow row;
        row.path = st.ColumnBytes(0);
        if (!IsUnder(row.path, path, recursive))
            continue;
        row.name = st.ColumnBytes(1);
        if (LONG d = DecodeValue(st, 2, row.value); d != 0)
            return d;
        found.push_back(std::move(row));
    }
    rows = std::move(found);
    return 0;
}

} // namespace zxtl::detail
