#pragma once
// The game executable run as a child process, talked to through pipes as a test tool does.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace autotest {

class GameProcess {
public:
    // stderr goes to `errFile`.
    GameProcess(std::vector<std::string> args, const std::filesystem::path& errFile) : args_(std::move(args)) {
        // Everything the child needs is made before the fork: it only redirects and execs.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(FLIPSTEAD_EXE));
        for (auto& a : args_) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Without the session bus the game keeps its credentials in the data folder, so a
        // test run leaves nothing in the developer's keyring.
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0) envp.push_back(*e);
        envp.push_back(nullptr);
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            if (err >= 0) ::dup2(err, STDERR_FILENO);
            ::close(in[1]);
            ::close(out[0]);
            ::execve(FLIPSTEAD_EXE, argv.data(), envp.data());
            ::_exit(127);
        }
        if (err >= 0) ::close(err);
        ::close(in[0]);
        ::close(out[1]);
        toGame_ = in[1];
        fromGame_ = out[0];
    }
    ~GameProcess() {
        closeInput();
        if (fromGame_ >= 0) ::close(fromGame_);
        if (pid_ > 0 && !exitCode_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }

    void send(const std::string& line) {
        std::string l = line + "\n";
        size_t done = 0;
        while (done < l.size()) {
            ssize_t n = ::write(toGame_, l.data() + done, l.size() - done);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }
    void closeInput() {
        if (toGame_ >= 0) ::close(toGame_);
        toGame_ = -1;
    }
    // The next line of standard output; none at its end or after `timeout`.
    std::optional<std::string> readLine(std::chrono::seconds timeout = std::chrono::seconds(60)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{fromGame_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[4096];
            ssize_t n = ::read(fromGame_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    // The exit code once the game has ended (waits at most `timeout`).
    std::optional<int> wait(std::chrono::seconds timeout = std::chrono::seconds(60)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!exitCode_ && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            else ::usleep(10000);
        }
        return exitCode_;
    }

private:
    std::vector<std::string> args_;
    pid_t pid_ = -1;
    int toGame_ = -1, fromGame_ = -1;
    std::string buffer_;
    std::optional<int> exitCode_;
};

}  // namespace autotest
