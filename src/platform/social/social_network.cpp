/*
 * Signs the player in to a social network through the backend and runs graph queries with the
 * token that comes back. The identity is a random key kept in a private file, made when no usable
 * one is found and sent again on later sign-ins. Signing in stores the token and user id, graph
 * needs that token, and logOut clears both. Callbacks hold a shared cell that the destructor
 * nulls, so late replies can tell that the object is gone.
 */
#include "platform/social/social_network.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "backend/secrets.hpp"

namespace plat {
namespace {

// Writes the file readable by the owner alone, replacing any old one in one step.
void writePrivateFile(const std::filesystem::path& file, const std::string& content) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    const std::string tmp = file.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write the social identity file");
    // The content has to go out whole and reach the disk before the rename may replace the old
    // key.
    const bool ok = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
                    ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
        ::unlink(tmp.c_str());
        throw std::runtime_error("cannot write the social identity file");
    }
}

}  // namespace

SocialNetwork::SocialNetwork(BackendClient& backend, eng::MainThreadQueue& queue, std::filesystem::path identityFile,
                             SocialProfile newIdentity)
    : backend_(backend),
      queue_(queue),
      identityFile_(std::move(identityFile)),
      newIdentity_(std::move(newIdentity)),
      self_(std::make_shared<SocialNetwork*>(this)) {}

// Pending callbacks keep the shared cell alive and read null from it. The check takes no lock, so
// destruction and callbacks belong on the same thread.
SocialNetwork::~SocialNetwork() { *self_ = nullptr; }

void SocialNetwork::init(std::function<void()> onReady) {
    // initialized_ is set when the queue runs this, just before onReady, so the callback already
    // finds it true.
    queue_.post([self = self_, onReady = std::move(onReady)] {
        if (!*self) return;
        (*self)->initialized_ = true;
        if (onReady) onReady();
    });
}

std::string SocialNetwork::identityKey() {
    std::ifstream in(identityFile_);
    std::string key;
    // A first line under 32 characters, as from an empty or cut-off file, is not accepted: 31
    // characters lead to a new key.
    if (in && std::getline(in, key) && key.size() >= 32) return key;
    key = backend::randomToken();
    // Saved before it is returned, so a key that could not be written is not used: the throw ends
    // the sign-in.
    writePrivateFile(identityFile_, key + "\n");
    return key;
}

void SocialNetwork::logInWithReadPermissions(std::vector<std::string> permissions,
                                             std::function<void(const SocialLoginResult&)> done) {
    std::string key;
    try {
        key = identityKey();
    } catch (const std::exception& e) {
        // A key file that cannot be written is reported through done, as a refused sign-in is, and
        // the backend is not called.
        queue_.post([self = self_, done, error = std::string(e.what())] {
            if (*self && done) done(SocialLoginResult{false, error, "", "", {}});
        });
        return;
    }
    Json args = {{"identityKey", key},
                 {"firstName", newIdentity_.firstName},
                 {"lastName", newIdentity_.lastName},
                 {"pictureUrl", newIdentity_.pictureUrl},
                 {"permissions", permissions}};
    // With no email known the field is left out rather than sent empty.
    if (!newIdentity_.email.empty()) args["email"] = newIdentity_.email;
    backend_.call(
        "SocialSignIn", std::move(args),
        [self = self_, done](const Json& reply) {
            if (!*self) return;
            SocialNetwork& me = **self;
            SocialLoginResult r;
            // Missing fields become empty strings, and an empty token makes graph answer "not
            // signed in".
            r.accessToken = reply.value("accessToken", "");
            r.userId = reply.value("userId", "");
            for (const auto& p : reply.value("grantedPermissions", Json::array())) r.grantedPermissions.push_back(p);
            // Set before done runs, so the callback can call graph straight away.
            me.accessToken_ = r.accessToken;
            me.userId_ = r.userId;
            if (done) done(r);
        },
        [self = self_, done](const BackendError& e) {
            if (*self && done) done(SocialLoginResult{false, e.message.empty() ? "sign-in failed" : e.message, "", "", {}});
        });
}

// Works on memory alone: the backend is not told, and the identity file stays, so the next sign-in
// sends the same key.
void SocialNetwork::logOut() {
    accessToken_.clear();
    userId_.clear();
}

void SocialNetwork::graph(std::string path, std::function<void(const GraphResult&)> done) {
    // Without a token the backend is not asked, and the refusal reaches done through the queue.
    if (accessToken_.empty()) {
        queue_.post([self = self_, done] {
            if (*self && done) done(GraphResult{false, "not signed in", nullptr});
        });
        return;
    }
    // The token is copied into the request, so a later logOut does not alter a query already on
    // its way.
    backend_.call(
        "GraphQuery", Json{{"accessToken", accessToken_}, {"path", std::move(path)}},
        [self = self_, done](const Json& reply) {
            if (*self && done) done(GraphResult{false, "", reply});
        },
        [self = self_, done](const BackendError& e) {
            if (*self && done) done(GraphResult{false, e.message.empty() ? "graph query failed" : e.message, nullptr});
        });
}

}  // namespace plat
