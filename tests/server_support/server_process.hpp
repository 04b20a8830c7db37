#pragma once
// A flipstead-server started as an operator would: its own data folder, a free port read from
// its first line, stopped with SIGTERM. FLIPSTEAD_SERVER_EXE names the executable.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace serversupport {

class ServerProcess {
public:
    // Runs `init` first when asked; then serves with `extra` options on a free port.
    ServerProcess(const std::filesystem::path& dataDir, std::vector<std::string> extra = {}, bool init = true) {
        if (init && run({"init", "--data-dir", dataDir.string()}) != 0) return;
        std::vector<std::string> args{"--data-dir", dataDir.string(), "--port", "0", "--access-log",
                                      (dataDir / "access.log").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = spawn(args, fds[1]);
        close(fds[1]);
        out_ = fdopen(fds[0], "r");
        char line[256] = {};
        if (!out_ || !fgets(line, sizeof line, out_)) return;
        const std::string text = line;
        const std::string marker = "listening on http://";
        const auto at = text.find(marker);
        if (at == std::string::npos) return;
        const auto colon = text.rfind(':');
        address_ = text.substr(at + marker.size(), colon - at - marker.size());
        port_ = std::stoi(text.substr(colon + 1));
    }
    ~ServerProcess() { stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    std::string url() const { return "http://" + address_ + ":" + std::to_string(port_); }

    // The exit status after SIGTERM, -1 when it did not exit by itself.
    int stop() {
        if (pid_ <= 0) return exit_;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        if (out_) fclose(out_);
        out_ = nullptr;
        exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exit_;
    }

    // Runs the executable to its end with these arguments; its exit status.
    static int run(const std::vector<std::string>& args) {
        const pid_t pid = spawn(args, -1);
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    static pid_t spawn(const std::vector<std::string>& args, int stdoutFd) {
        std::vector<std::string> copy = args;
        std::string exe = FLIPSTEAD_SERVER_EXE;
        std::vector<char*> argv{exe.data()};
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            if (stdoutFd >= 0) dup2(stdoutFd, STDOUT_FILENO);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        return pid;
    }

    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    std::string address_;
    int port_ = 0;
    int exit_ = -1;
};

}  // namespace serversupport
