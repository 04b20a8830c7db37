/*
 * Tests social identities from sign-in to use: an identity key yields an access token, and that
 * token then answers graph queries, logs a player in or links the identity to an existing player.
 * The tests go through the service's named operations, except that friends are set up directly on
 * the service. Each test gets a new fixture with an empty database, so the same keys can be used
 * again without meeting earlier identities.
 */
#include "service_fixture.hpp"

namespace backend::testing {
namespace {

class Social : public ServiceTest {
protected:
    // Signs in through ok, so a refused sign-in is reported as a failure here. The names matter
    // only on a key's first use, since later sign-ins keep the stored ones.
    std::string signInIdentity(const std::string& key, const char* first = "Ann", const char* last = "Lee") {
        return ok("SocialSignIn", {{"identityKey", key},
                                   {"firstName", first},
                                   {"lastName", last},
                                   {"email", "ann@example.com"},
                                   {"pictureUrl", "file:///ann.png"},
                                   {"permissions", {"public_profile", "email", "user_friends", "publish_everything"}}})
            ["accessToken"];
    }
    const std::string keyA = std::string(43, 'a');
    const std::string keyB = std::string(43, 'b');
};
INSTANTIATE_TEST_SUITE_P(Stores, Social, kStores, storeName);

TEST_P(Social, GraphQueriesAnswerTheShapesTheGameReads) {
    const std::string token = signInIdentity(keyA);
    auto graph = [&](const std::string& path) { return ok("GraphQuery", {{"accessToken", token}, {"path", path}}); };
    const Json name = graph("/me/?fields=id,first_name,last_name");
    EXPECT_EQ(name["first_name"], "Ann");
    EXPECT_EQ(name["last_name"], "Lee");
    EXPECT_EQ(name["id"].get<std::string>().size(), 15u);
    // The space after the comma must not change the reply, so the whole object is compared.
    EXPECT_EQ(graph("/me/?fields=id,first_name, last_name"), name);  // the game's retry form
    EXPECT_EQ(graph("/me/?fields=id,email")["email"], "ann@example.com");
    EXPECT_EQ(graph("/me/picture?redirect=false")["data"]["url"], "file:///ann.png");

    // An unlisted field, an unknown path and a bad token each have their own error code.
    EXPECT_EQ(fails("GraphQuery", {{"accessToken", token}, {"path", "/me/?fields=password"}}), kInvalidParams);
    EXPECT_EQ(fails("GraphQuery", {{"accessToken", token}, {"path", "/admin"}}), kNotFound);
    EXPECT_EQ(fails("GraphQuery", {{"accessToken", "forged"}, {"path", "/me"}}), kInvalidSocialToken);
}

TEST_P(Social, TheSameKeySignsInTheSameIdentityAndTokensExpire) {
    const std::string first = signInIdentity(keyA);
    const std::string second = signInIdentity(keyA, "Other", "Name");
    const Json r = ok("GraphQuery", {{"accessToken", second}, {"path", "/me/?fields=id,first_name"}});
    EXPECT_EQ(r["first_name"], "Ann");  // the identity was made on first use and kept
    // Both tokens lead to one identity, and the second sign-in leaves the first token working.
    EXPECT_EQ(r["id"], ok("GraphQuery", {{"accessToken", first}, {"path", "/me"}})["id"]);
    EXPECT_EQ(fails("SocialSignIn", {{"identityKey", "short"}}), kInvalidParams);

    // The service reads nowMs as its clock, in milliseconds, hence the factor: a lifetime of 60
    // seconds would add 60,000. The token's age is then exactly its lifetime, which already counts
    // as expired.
    nowMs += service->settings().socialTokenLifetimeSeconds * 1000;
    EXPECT_EQ(fails("GraphQuery", {{"accessToken", first}, {"path", "/me"}}), kInvalidSocialToken);
}

TEST_P(Social, SignInWithTokenAndLinking) {
    const std::string token = signInIdentity(keyA);
    const Json login = {{"titleId", "flipstead"}, {"accessToken", token}, {"createAccount", false}};
    // The token is valid, but no player is linked to its identity yet and createAccount is false.
    EXPECT_EQ(fails("LoginPlayfabWithFacebook", login), kAccountNotFound);
    Json create = login;
    create["createAccount"] = true;
    const Json made = ok("LoginPlayfabWithFacebook", create);
    EXPECT_TRUE(made["NewlyCreated"].get<bool>());
    EXPECT_EQ(ok("LoginPlayfabWithFacebook", login)["PlayFabId"], made["PlayFabId"]);
    Json forged = login;
    forged["accessToken"] = "forged";
    EXPECT_EQ(fails("LoginPlayfabWithFacebook", forged), kInvalidSocialToken);

    // A device player links the same identity: refused unless forced, then the link moves.
    const Session device1 = device("dev-1");
    // The identity already belongs to the player created above, so linking without force is
    // refused.
    EXPECT_EQ(fails("LinkFacebookAccount", {{"accessToken", token}, {"forceLink", false}}, device1.ticket), kAlreadyLinked);
    ok("LinkFacebookAccount", {{"accessToken", token}, {"forceLink", true}}, device1.ticket);
    EXPECT_EQ(ok("LoginPlayfabWithFacebook", login)["PlayFabId"], device1.playerId);

    const std::string tokenB = signInIdentity(keyB, "Bo", "Ek");
    // No force is needed: this identity is linked to nobody, and the device player's earlier link
    // is simply replaced.
    ok("LinkFacebookAccount", {{"accessToken", tokenB}, {"forceLink", false}}, device1.ticket);
    // The first identity now has no player at all; it does not return to the one created with it.
    EXPECT_EQ(fails("LoginPlayfabWithFacebook", login), kAccountNotFound);  // one identity per account
}

TEST_P(Social, FriendsList) {
    const std::string token = signInIdentity(keyA);
    const std::string me = ok("GraphQuery", {{"accessToken", token}, {"path", "/me"}})["id"];
    const std::string bo = service->createSocialIdentity("Bo", "Ek", "", "");
    service->addSocialFriends(me, bo);
    const Json friends = ok("GraphQuery", {{"accessToken", token}, {"path", "/me/friends"}});
    // Comparing the whole array also proves that there is just one friend, with first and last
    // name joined by a space.
    EXPECT_EQ(friends["data"], Json::parse(R"([{"id":")" + bo + R"(","name":"Bo Ek"}])"));
}

}  // namespace
}  // namespace backend::testing
