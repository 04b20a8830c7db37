/*
 * Runs accepted and refused calls through the service while a logger callback captures what it
 * logs, then searches the captured lines for the secrets those calls used. Tickets, tokens and the
 * recovery code exist only once a reply or mail delivers them, so the list grows as the calls
 * proceed. The search comes last, when both lists are complete.
 */
#include <regex>

#include "service_fixture.hpp"

namespace backend::testing {
namespace {

// Whatever the service logs, no password, ticket, token or recovery code is in it.
TEST_P(ServiceTest, LogLinesCarryNoSecrets) {
    std::vector<std::string> lines;
    service->setLogger([&](std::string_view l) { lines.emplace_back(l); });
    // Calls below pick these by index: 0 is the registered password, 1 the wrong one, also sent as
    // a bogus token and ticket, 2 the identity key. Later secrets are appended, so these positions
    // hold.
    std::vector<std::string> secrets{"pw-Correct-1", "pw-Wrong-2", std::string(43, 'k')};

    const Json reg = ok("SignUpWithEmail", {{"titleId", "flipstead"}, {"username", "Jonathan"}, {"email", "j@example.com"},
                                            {"password", secrets[0]}});
    secrets.push_back(reg["SessionTicket"]);
    secrets.push_back(ok("LoginWithEmail", {{"titleId", "flipstead"}, {"email", "j@example.com"}, {"password", secrets[0]}})
                          ["SessionTicket"]);
    fails("LoginWithEmail", {{"titleId", "flipstead"}, {"email", "j@example.com"}, {"password", secrets[1]}});
    fails("SignUpWithEmail", {{"titleId", "flipstead"}, {"username", "Jonathan"}, {"email", "j@example.com"},
                              {"password", secrets[1]}});
    ok("ForgotPassword", {{"titleId", "flipstead"}, {"email", "j@example.com"}});
    std::smatch m;
    const std::string body = service->outbox().at(0).body;
    // Stops here without a match: an empty string is found in every line.
    ASSERT_TRUE(std::regex_search(body, m, std::regex("[A-Za-z0-9_-]{43}")));
    secrets.push_back(m.str());
    fails("ResetPassword", {{"token", secrets[1]}, {"password", secrets[1]}});
    const std::string token = ok("SocialSignIn", {{"identityKey", secrets[2]}})["accessToken"];
    secrets.push_back(token);
    ok("LoginPlayfabWithFacebook", {{"titleId", "flipstead"}, {"accessToken", token}, {"createAccount", true}});
    fails("GraphQuery", {{"accessToken", secrets[1]}, {"path", "/me"}});
    fails("GetServerTime", {}, secrets[1]);

    // With no lines captured, the loops would pass without checking anything.
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines)
        for (const auto& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

}  // namespace
}  // namespace backend::testing
