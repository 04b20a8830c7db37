// flipstead-server: serves the game backend over HTTP on a store of its own.
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <iostream>
#include <mutex>
#include <sstream>

#include <CLI/CLI.hpp>

#include "backend/http/http_server.hpp"
#include "backend/http/log_writer.hpp"
#include "backend/postgres_store.hpp"
#include "backend/service.hpp"
#include "backend/sqlite_store.hpp"
#include "backend/title_settings.hpp"

namespace fs = std::filesystem;

namespace {

// Where main() adds capture_default_str, the initial value here is also what --help prints. An
// empty database selects the SQLite file in dataDir, which itself has no default because
// --data-dir is required.
struct Options {
    std::string address = "127.0.0.1";
    int port = 8080;
    std::string dataDir;
    std::string database;
    int threads = 4;
    int callThreads = 32;
    std::size_t maxBodyBytes = 1024 * 1024;
    int requestTimeoutMs = 10'000;
    int idleTimeoutMs = 60'000;
    std::string accessLog = "-";
    bool trustForwardedFor = false;
};

backend::Json readJsonFile(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    backend::Json json;
    if (!backend::parseJson(text.str(), json)) throw std::runtime_error(path.string() + " is not valid JSON");
    return json;
}

// Writes a sibling .tmp file and then renames it over the target, so a failure while writing
// leaves the previous file as it was. On POSIX the rename replaces an existing file in one step,
// and a reader sees either the old text or the new.
void writeJsonFile(const fs::path& path, const backend::Json& json) {
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << json.dump(2) << "\n";
        // Flushing here brings a full disk to light before the rename; the destructor would
        // swallow the error. The enclosing block closes the file before it is renamed.
        if (!out.flush()) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, path);
}

// The data folder holds password hashes and e-mail addresses: owner only.
void makeDataDir(const fs::path& dir) {
    fs::create_directories(dir);
    // create_directories leaves an existing folder's mode alone, so the mode is set on each start;
    // replace drops group and other bits given earlier.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
}

bool isPostgres(const std::string& database) {
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

// The store the options name: SQLite in the data folder unless --database says otherwise.
std::unique_ptr<backend::Store> openStore(const Options& o) {
    // One connection per serving thread, and one for the odd call beside them.
    if (isPostgres(o.database))
        return std::make_unique<backend::PostgresStore>(o.database, static_cast<std::size_t>(o.threads) + 1);
    // Data writes, the commonest, are journaled: the server is the file's one user.
    backend::SqliteStoreOptions sqlite;
    sqlite.journalData = true;
    if (o.database.empty())
        return std::make_unique<backend::SqliteStore>((fs::path(o.dataDir) / "backend.sqlite").string(), sqlite);
    constexpr std::string_view sqlitePrefix = "sqlite:";
    // What follows the prefix is passed on as given, without joining it to the data folder:
    // sqlite:/srv/a.db becomes /srv/a.db.
    if (o.database.rfind(sqlitePrefix, 0) == 0)
        return std::make_unique<backend::SqliteStore>(o.database.substr(sqlitePrefix.size()), sqlite);
    throw std::runtime_error("--database takes sqlite:PATH or postgresql://USER@HOST:PORT/DATABASE");
}

backend::ServiceSettings titleSettings(const fs::path& dataDir) {
    backend::ServiceSettings settings;
    // Set before title.json is applied, so this default holds when there is no such file.
    settings.contentDir = dataDir / "content";
    const fs::path file = dataDir / "title.json";
    if (fs::exists(file)) backend::applyTitleSettings(readJsonFile(file), settings, dataDir);
    return settings;
}

// Can be repeated on a folder already in use: title.json is rewritten from the settings just read,
// while an existing catalog.json is left untouched.
int initTitle(const Options& o) {
    const fs::path dir = o.dataDir;
    makeDataDir(dir);
    const auto settings = titleSettings(dir);
    writeJsonFile(dir / "title.json", backend::titleSettingsToJson(settings));
    fs::create_directories(settings.contentDir);
    // Opening the store creates or brings its schema up to date; the service seeds the catalog.
    const auto store = openStore(o);
    backend::Service service(*store, settings);
    const fs::path catalogFile = dir / "catalog.json";
    if (!fs::exists(catalogFile)) {
        // The service has to be constructed first, since its seeding is what puts a catalog in a
        // new store. The key joins a fixed prefix and the version, so version main is looked up as
        // catalog/main; with nothing stored the file becomes an empty array.
        const auto stored = store->titleData("catalog/" + settings.defaultCatalogVersion);
        writeJsonFile(catalogFile, stored ? backend::Json::parse(*stored) : backend::Json::array());
    }
    std::cout << "title settings in " << (dir / "title.json").string() << ", catalog in " << catalogFile.string()
              << ", content in " << settings.contentDir.string() << "\n";
    return 0;
}

int serve(const Options& o) {
    const fs::path dir = o.dataDir;
    makeDataDir(dir);
    auto settings = titleSettings(dir);
    const auto store = openStore(o);
    backend::Service service(*store, settings);
    const fs::path catalogFile = dir / "catalog.json";
    // Done on each start, so an edited catalog.json is handed to the service after a restart;
    // without the file this step is skipped.
    if (fs::exists(catalogFile)) service.setCatalog(settings.defaultCatalogVersion, readJsonFile(catalogFile));
    // Before listening: a load balancer sends players only once the boards are in memory.
    service.loadLeaderboards();

    std::ofstream logFile;
    if (o.accessLog != "-") {
        logFile.open(o.accessLog, std::ios::app);
        if (!logFile) throw std::runtime_error("cannot open the access log " + o.accessLog);
    }
    // logFile is declared before the writer and therefore outlives it. Standard error is used for
    // "-" because standard output carries the listening and stopped messages.
    backend::LogWriter log(o.accessLog == "-" ? std::cerr : logFile);
    auto writeLine = [&log](std::string_view line) { log.write(line); };
    service.setLogger(writeLine);

    backend::HttpServerOptions http;
    http.address = o.address;
    // The option's range check limits port to 0..65535, so the narrowing cast loses nothing.
    http.port = static_cast<std::uint16_t>(o.port);
    http.threads = o.threads;
    http.callThreads = o.callThreads;
    http.maxBodyBytes = o.maxBodyBytes;
    http.requestTimeout = std::chrono::milliseconds(o.requestTimeoutMs);
    http.idleTimeout = std::chrono::milliseconds(o.idleTimeoutMs);
    http.trustForwardedFor = o.trustForwardedFor;
    // SQLite reads on this machine cost less than handing them to a call thread and back.
    http.readsOnNetworkThreads = !isPostgres(o.database);

    // Signals are taken by this thread alone, so the pool threads never see them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // New threads inherit the signal mask, so blocking must come before the server starts its
    // threads. sigwait also requires the signals to be blocked; otherwise SIGTERM would end the
    // process without server.stop().
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    backend::HttpServer server(service, http, writeLine);
    server.start();
    // Asks the server for the port because with --port 0 the number is known only after start().
    // endl flushes, so a parent process reading a pipe gets the line at once.
    std::cout << "flipstead-server: listening on http://" << o.address << ":" << server.port() << std::endl;
    int sig = 0;
    sigwait(&signals, &sig);
    server.stop();
    std::cout << "flipstead-server: stopped" << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before anything creates a file: new files get at most mode 600 and folders 700, which
    // covers the JSON files and the access log too.
    umask(077);
    Options o;
    CLI::App app{"flipstead-server: the shared game backend over HTTP (POST /Client/<Operation>, GET /health).",
                 "flipstead-server"};
    app.set_config("--config", "", "Read the options from this file (name = value lines)");
    app.add_option("--address", o.address, "Address to listen on")->envname("FLIPSTEAD_ADDRESS")->capture_default_str();
    app.add_option("--port", o.port, "Port to listen on (0 picks a free one)")
        ->envname("FLIPSTEAD_PORT")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_option("--data-dir", o.dataDir, "Folder of the store, title.json, catalog.json and content/")
        ->envname("FLIPSTEAD_DATA_DIR")
        ->required();
    app.add_option("--database", o.database, "The store: sqlite:PATH or postgresql://USER@HOST:PORT/DATABASE (default: backend.sqlite in the data folder)")
        ->envname("FLIPSTEAD_DATABASE");
    app.add_option("--call-threads", o.callThreads, "Threads running service calls (they may wait for storage)")
        ->envname("FLIPSTEAD_CALL_THREADS")
        ->check(CLI::Range(1, 1024))
        ->capture_default_str();
    app.add_option("--threads", o.threads, "Threads reading requests and writing replies")
        ->envname("FLIPSTEAD_THREADS")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
    app.add_option("--max-body-bytes", o.maxBodyBytes, "Largest request body accepted")
        ->envname("FLIPSTEAD_MAX_BODY_BYTES")
        ->check(CLI::Range(std::size_t{1024}, std::size_t{64} * 1024 * 1024))
        ->capture_default_str();
    app.add_option("--request-timeout-ms", o.requestTimeoutMs, "Time a request has to arrive whole")
        ->envname("FLIPSTEAD_REQUEST_TIMEOUT_MS")
        ->check(CLI::Range(100, 600'000))
        ->capture_default_str();
    app.add_option("--idle-timeout-ms", o.idleTimeoutMs, "Time an idle keep-alive connection stays open")
        ->envname("FLIPSTEAD_IDLE_TIMEOUT_MS")
        ->check(CLI::Range(100, 3'600'000))
        ->capture_default_str();
    app.add_option("--access-log", o.accessLog, "File of the access log, or - for standard error")
        ->envname("FLIPSTEAD_ACCESS_LOG")
        ->capture_default_str();
    app.add_flag("--trust-forwarded-for", o.trustForwardedFor,
                 "Behind a proxy on loopback: take the client address from X-Forwarded-For")
        ->envname("FLIPSTEAD_TRUST_FORWARDED_FOR");
    auto* init = app.add_subcommand("init", "Create the title settings (title.json, catalog.json, content/) and the "
                                            "database schema in the data folder, keeping what is there");
    // The server's options may follow the word too: "init --database URL".
    init->fallthrough();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help arrives here as well: CLI11 throws for it, and app.exit prints the text and
        // returns 0, while real errors give a nonzero code.
        return app.exit(e);
    }
    try {
        // Without the init word the program serves. Standard exceptions from either path end as
        // one line on standard error and exit code 1.
        return init->parsed() ? initTitle(o) : serve(o);
    } catch (const std::exception& e) {
        std::cerr << "flipstead-server: " << e.what() << std::endl;
        return 1;
    }
}
