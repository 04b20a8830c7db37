// Starts a throwaway cluster that outlives this program, for the test cases ctest runs one by
// one, or stops it again:  postgres_test_cluster start|stop LINK
// LINK becomes a symbolic link to the cluster's folder.
#include <filesystem>
#include <iostream>
#include <string>

#include "server_support/postgres_cluster.hpp"

namespace fs = std::filesystem;
using serversupport::PostgresCluster;

namespace {
// A cluster an interrupted run left behind goes first.
void stopLinked(const fs::path& link) {
    std::error_code ec;
    if (!fs::is_symlink(link, ec)) return;
    const fs::path dir = fs::read_symlink(link, ec);
    if (!ec) PostgresCluster::stop(dir);
    fs::remove(link, ec);
}
}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc == 3 ? argv[1] : "";
    if (command != "start" && command != "stop") {
        std::cerr << "usage: postgres_test_cluster start|stop LINK\n";
        return 2;
    }
    const fs::path link = argv[2];
    try {
        stopLinked(link);
        if (command == "start") {
            const PostgresCluster cluster(PostgresCluster::Lifetime::UntilStopped);
            fs::create_directory_symlink(cluster.folder(), link);
            std::cout << "postgres cluster on port " << cluster.port() << " in " << cluster.folder().string() << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
