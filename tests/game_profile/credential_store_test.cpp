/*
 * Writes credentials with one store, then opens the same file with a second one to prove that
 * values and removals reached the disk. It also checks the file's permissions and that the
 * password never shows up in a log line.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "game_world.hpp"

namespace gametest {
namespace {

TEST(CredentialStore, KeepsValuesAcrossRunsInAFileOnlyTheUserCanRead) {
    const auto dir = freshDir("secure-store");
    const auto file = dir / "data" / "credentials";
    {
        plat::SecureStore store(file);
        EXPECT_FALSE(store.get("Password"));
        ASSERT_TRUE(store.set("Password", "hunter22"));
        ASSERT_TRUE(store.set("LTFBToken2", "tok"));
        ASSERT_TRUE(store.remove("LTFBToken2"));
    }
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Read and write for the owner, nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    plat::SecureStore again(file);
    EXPECT_EQ(again.get("Password").value_or(""), "hunter22");
    EXPECT_FALSE(again.has("LTFBToken2"));
    for (const auto& line : eng::Log::lines()) EXPECT_EQ(line.text.find("hunter22"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gametest
