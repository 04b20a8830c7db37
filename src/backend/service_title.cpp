// Title services: server time, server functions, content files, the item catalog and the
// push messages waiting for a player.
#include <filesystem>

#include "backend/args.hpp"
#include "backend/service.hpp"
#include "backend/text_checks.hpp"
#include "backend/validation.hpp"

namespace backend {
namespace {

// Content keys name files directly inside the content folder, so nothing outside it is reachable.
bool isSafeContentKey(const std::string& key) {
    // The leading-dot test refuses "." and "..", which consist only of characters the loop
    // accepts. A key of 200 bytes passes, one of 201 does not.
    if (key.empty() || key.size() > 200 || key.front() == '.') return false;
    for (char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::string fileUrl(const std::filesystem::path& file) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // The bytes must be unsigned: a negative char would give c >> 4 a negative index into hex. A
    // byte 0xC3 has the halves 12 and 3 and is written %C3.
    for (unsigned char c : std::filesystem::absolute(file).lexically_normal().string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The URL of a content file, or nullopt when the folder has no such file.
std::optional<std::string> contentUrl(const ServiceSettings& settings, const std::string& key) {
    // With no content folder set, the path below would be relative to the working directory, so
    // this answers nullopt first.
    if (settings.contentDir.empty() || !isSafeContentKey(key)) return std::nullopt;
    const auto file = settings.contentDir / key;
    std::error_code ec;
    // The error_code overload does not throw, so a file system error counts as a missing file.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    return fileUrl(file);
}

}  // namespace

Json Service::getServerTime(const Json& args, const Caller&) {
    // The braces matter: with parentheses this would be parsed as the declaration of a variable
    // named args.
    Args{args};
    return Json{{"Time", formatUtcMs(clock_())}};
}

// Knows one function, SendPushToPlayerId. The sender is the signed-in caller, not an argument, and
// nothing is stored until the length, target and friendship checks have passed.
Json Service::executeCloudScript(const Json& args, const Caller& caller) {
    const Args a(args);
    const std::string function = a.text("functionName");
    const Json* params = a.optObject("functionParameters");
    if (function != "SendPushToPlayerId") throw ServiceError(ErrorCode::NotFound, "no server function " + function);
    if (!params) invalid("SendPushToPlayerId needs Id, subject and message");
    const Args p(*params);
    PushMessage push;
    push.targetId = p.text("Id");
    push.subject = p.text("subject");
    push.message = p.text("message");
    push.senderId = caller.playerId;
    push.createdMs = clock_();
    if (codePointCount(push.subject) > settings_.maxPushTextChars ||
        codePointCount(push.message) > settings_.maxPushTextChars)
        invalid("subject and message may have at most " + std::to_string(settings_.maxPushTextChars) + " characters");
    const auto target = store_.playerById(push.targetId);
    if (!target) throw ServiceError(ErrorCode::AccountNotFound, "no such player");
    const auto sender = store_.playerById(caller.playerId);
    bool friends = false;
    // Friendships link social identities, not player ids, so both players are mapped to their
    // socialId first. If either has none, friends stays false and the push is refused.
    if (sender && !sender->socialId.empty() && !target->socialId.empty())
        for (const auto& f : store_.friendsOf(sender->socialId)) friends = friends || f == target->socialId;
    if (!friends) throw ServiceError(ErrorCode::InsufficientRights, "pushes go only to friends");
    store_.addPush(push);
    // Queued means stored: the target receives the message through a later getPushMessages call.
    return Json{{"FunctionName", function}, {"Revision", 1}, {"FunctionResult", Json{{"Queued", true}}},
                {"Logs", Json::array()}};
}

Json Service::getContentUrl(const Json& args, const Caller&) {
    const std::string key = Args(args).text("Key");
    const auto url = contentUrl(settings_, key);
    if (!url) throw ServiceError(ErrorCode::NotFound, "no content file under this key");
    return Json{{"URL", *url}};
}

Json Service::getCatalogItems(const Json& args, const Caller&) {
    // Without a catalogVersion the default applies; with "main" the title data key read is
    // "catalog/main".
    const std::string version = Args(args).optText("catalogVersion").value_or(settings_.defaultCatalogVersion);
    checkName(version, "catalogVersion");
    const auto stored = store_.titleData("catalog/" + version);
    if (!stored) throw ServiceError(ErrorCode::NotFound, "no catalog of this version");
    Json items = Json::parse(*stored);
    // An image given as a bare file name is a content file; answer where it can be fetched.
    for (auto& item : items) {
        // The type and presence tests come first because operator[] throws on a string or number
        // and inserts a null for a missing key.
        if (!item.is_object() || !item.contains("ItemImageUrl") || !item["ItemImageUrl"].is_string()) continue;
        const std::string image = item["ItemImageUrl"].get<std::string>();
        // Values containing "://" stay as they are. A bare name without a matching file, or one
        // refused as a key, becomes an empty string.
        if (!image.empty() && image.find("://") == std::string::npos)
            item["ItemImageUrl"] = contentUrl(settings_, image).value_or("");
    }
    return Json{{"Catalog", items}};
}

Json Service::getPushMessages(const Json& args, const Caller& caller) {
    const auto appId = Args(args).optText("appId");
    // An empty pushAppId turns the check off. Once it is set, a missing appId counts as empty and
    // is refused, before any message is taken.
    if (!settings_.pushAppId.empty() && appId.value_or("") != settings_.pushAppId)
        invalid("appId does not name this title's push application");
    Json messages = Json::array();
    // Taking deletes: the SQLite store reads and removes the oldest rows in one transaction. With
    // 120 waiting and a limit of 50, three polls return 50, 50 and 20.
    for (const auto& m : store_.takePushes(caller.playerId, settings_.maxPushMessagesPerPoll))
        messages.push_back(Json{{"Id", m.id}, {"SenderId", m.senderId}, {"Subject", m.subject},
                                {"Message", m.message}, {"Timestamp", formatUtcMs(m.createdMs)}});
    return Json{{"Messages", messages}};
}

}  // namespace backend
