// The server as an operator runs it: a data folder, a free port, a clean stop on SIGTERM.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>

namespace {

namespace fs = std::filesystem;

struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

Child startServer(const std::vector<std::string>& args) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipefd[1], STDOUT_FILENO);
        close(pipefd[0]);
        close(pipefd[1]);
        std::vector<char*> argv;
        std::string exe = FLIPSTEAD_SERVER_EXE;
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    close(pipefd[1]);
    return {pid, fdopen(pipefd[0], "r")};
}

int stopServer(Child& c) {
    kill(c.pid, SIGTERM);
    int status = 0;
    waitpid(c.pid, &status, 0);
    fclose(c.out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ServerExecutable, InitThenServeOnAFreePortThenStopCleanly) {
    const fs::path dir = fs::temp_directory_path() / ("flipstead-server-test-" + std::to_string(getpid()));
    fs::remove_all(dir);
    {
        Child init = startServer({"--data-dir", dir.string(), "init"});
        int status = 0;
        waitpid(init.pid, &status, 0);
        fclose(init.out);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const char* f : {"title.json", "catalog.json", "backend.sqlite"}) EXPECT_TRUE(fs::exists(dir / f)) << f;
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "the data folder is readable by others";

    Child server = startServer({"--data-dir", dir.string(), "--port", "0", "--access-log", (dir / "access.log").string()});
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, server.out), nullptr);
    const std::string text = line;
    const auto colon = text.rfind(':');
    ASSERT_NE(text.find("listening on http://127.0.0.1:"), std::string::npos) << text;
    const int port = std::stoi(text.substr(colon + 1));

    httplib::Client client("127.0.0.1", port);
    auto res = client.Get("/health");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(stopServer(server), 0);
    fs::remove_all(dir);
}

TEST(ServerExecutable, BadTitleSettingIsNamedAndTheServerDoesNotStart) {
    const fs::path dir = fs::temp_directory_path() / ("flipstead-server-bad-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    FILE* f = fopen((dir / "title.json").c_str(), "w");
    fputs(R"({"startingBalance": {"CH": 1}})", f);
    fclose(f);
    const std::string cmd = std::string(FLIPSTEAD_SERVER_EXE) + " --data-dir " + dir.string() + " --port 0 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(out.find("unknown title setting \"startingBalance\""), std::string::npos) << out;
    fs::remove_all(dir);
}

}  // namespace
