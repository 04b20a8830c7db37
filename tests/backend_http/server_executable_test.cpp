// The server as an operator runs it: a data folder, a free port, a clean stop on SIGTERM.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>

#include "server_support/server_process.hpp"

namespace {

namespace fs = std::filesystem;
using serversupport::ServerProcess;

// The process id keeps concurrent runs apart. Leftovers are removed but the folder is not created,
// so the first test shows the server making it.
fs::path freshDir(const char* name) {
    const fs::path dir = fs::temp_directory_path() / (std::string(name) + std::to_string(getpid()));
    fs::remove_all(dir);
    return dir;
}

TEST(ServerExecutable, InitThenServeOnAFreePortThenStopCleanly) {
    const fs::path dir = freshDir("flipstead-server-test-");
    ServerProcess server(dir);
    ASSERT_TRUE(server.started());
    for (const char* f : {"title.json", "catalog.json", "backend.sqlite"}) EXPECT_TRUE(fs::exists(dir / f)) << f;
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    // The mask 077 keeps the bits for group and others: mode 0700 gives 0, while 0755 would give
    // 055 and fail.
    EXPECT_EQ(st.st_mode & 077, 0u) << "the data folder is readable by others";

    httplib::Client client("127.0.0.1", server.port());
    auto res = client.Get("/health");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The result is the exit status, so 0 means that the process ended normally when asked to
    // stop.
    EXPECT_EQ(server.stop(), 0);
    fs::remove_all(dir);
}

TEST(ServerExecutable, BadTitleSettingIsNamedAndTheServerDoesNotStart) {
    const fs::path dir = freshDir("flipstead-server-bad-");
    fs::create_directories(dir);
    FILE* f = fopen((dir / "title.json").c_str(), "w");
    fputs(R"({"startingBalance": {"CH": 1}})", f);
    fclose(f);
    // popen reads only standard output, so standard error is joined to it to catch the message
    // wherever it is printed.
    const std::string cmd = std::string(FLIPSTEAD_SERVER_EXE) + " --data-dir " + dir.string() + " --port 0 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // Called after the output has been read to its end; it waits for the process and returns the
    // status checked below.
    const int status = pclose(p);
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(out.find("unknown title setting \"startingBalance\""), std::string::npos) << out;
    fs::remove_all(dir);
}

}  // namespace
