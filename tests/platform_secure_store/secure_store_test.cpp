/*
 * Tests how a credential store divides values between a secret service and an owner-only file,
 * using an in-memory service in place of the real one. The store is given a function that connects
 * to a backend, loads what the backend holds without blocking its own constructor, and then merges
 * in what the file holds. Values the service accepts leave the file, and values it refuses stay
 * there. The tests share the service's state with the backend, so they can make it fail or delay
 * it and can look at its contents after a store is gone.
 */
#include "platform/secure_store/secure_store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/log.hpp"

namespace {

namespace fs = std::filesystem;
using plat::SecureStore;
using plat::SecretMap;

// What a secret service holds, shared with the test so it outlives the store.
struct FakeService {
    // Loading runs apart from the test's thread, so items is read and changed under this lock.
    std::mutex mutex;
    SecretMap items;
    std::set<std::string> refused;  // keys it will not keep
    // Makes loadAll return nullopt, which means a failed read and not an empty service.
    bool unreadable = false;
    std::shared_future<void> answer;  // when set, reading waits for it
};

// A thin view on the shared FakeService; a store may destroy its backend without losing the items.
class FakeBackend final : public plat::SecretBackend {
public:
    explicit FakeBackend(std::shared_ptr<FakeService> s) : s_(std::move(s)) {}
    std::optional<SecretMap> loadAll() override {
        // Waits before taking the lock, so the test can still look at the items meanwhile. The
        // future itself is read without the lock and must be set before a store is made. A default
        // one is not valid and causes no wait.
        if (s_->answer.valid()) s_->answer.wait();
        std::lock_guard lock(s_->mutex);
        if (s_->unreadable) return std::nullopt;
        return s_->items;
    }
    bool store(const std::string& key, const std::string& value) override {
        std::lock_guard lock(s_->mutex);
        // A refusal leaves an older value under the same key as it was.
        if (s_->refused.count(key)) return false;
        s_->items[key] = value;
        return true;
    }
    // Reports success for an unknown key too, since the key is absent afterwards either way.
    bool erase(const std::string& key) override {
        std::lock_guard lock(s_->mutex);
        s_->items.erase(key);
        return true;
    }

private:
    std::shared_ptr<FakeService> s_;
};

// The function holds its own shared pointer, and each call makes a new backend on the same items.
// A second store therefore finds what the first one left, like a later run of the game.
SecureStore::Connect connectTo(const std::shared_ptr<FakeService>& s) {
    return [s] { return std::make_unique<FakeBackend>(s); };
}
// A null backend is how a connect function says that there is no service.
SecureStore::Connect noService() {
    return [] { return std::unique_ptr<plat::SecretBackend>(); };
}

// Returns a copy made under the lock, so the comparison afterwards needs no lock.
SecretMap itemsOf(FakeService& s) {
    std::lock_guard lock(s.mutex);
    return s.items;
}

// A missing file counts as no values, while malformed text makes the parser throw and fails the
// test.
SecretMap fileValues(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return {};
    return nlohmann::json::parse(in).get<SecretMap>();
}

// The stream closes at the end of its statement, before the mode is set. The file is left readable
// by everyone, so a later check for 0600 shows that the store tightened it.
void writeFile(const fs::path& file, const SecretMap& values) {
    std::ofstream(file) << nlohmann::json(values).dump();
    ::chmod(file.c_str(), 0644);
}

// Gives 0 for a missing file, which no test expects as a mode. The mask drops the file type bits.
unsigned modeOf(const fs::path& file) {
    struct stat st{};
    return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

void expectNoLogMentions(const std::vector<std::string>& secrets) {
    for (const auto& line : eng::Log::lines())
        for (const auto& s : secrets) EXPECT_EQ(line.text.find(s), std::string::npos) << line.text;
}

// gtest builds a new fixture object for each test, so each starts with an empty service and its
// own folder.
class SecureStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::setEcho(false);
        eng::Log::clear();
        dir = fs::temp_directory_path() / ("fs-secure-store-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The data folder is not created here. Tests that write the file beforehand make it
        // themselves; in the others the store has to.
        file = dir / "data" / "credentials";
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir, file;
    std::shared_ptr<FakeService> service = std::make_shared<FakeService>();
};

TEST_F(SecureStoreTest, WithoutAServiceKeepsValuesAcrossRunsInAFileOnlyTheUserCanRead) {
    {
        SecureStore store(noService(), file);
        EXPECT_FALSE(store.get("Password"));
        store.set("Password", "hunter22");
        store.set("LTFBToken2", "tok-123");
        store.remove("LTFBToken2");
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(store.place(), SecureStore::Place::File);
    }
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_TRUE(eng::Log::contains("Credentials are kept in the owner-only file " + file.string()));
    {
        // A store given just a path uses the file without trying a service.
        SecureStore again(file);
        EXPECT_EQ(again.get("Password").value_or(""), "hunter22");
        EXPECT_FALSE(again.has("LTFBToken2"));
        // Not flushed: the change is written by the time the store is destroyed, and as the last
        // value goes, so does the file.
        again.remove("Password");
    }
    // Nothing left to keep: no file either.
    EXPECT_FALSE(fs::exists(file));
    expectNoLogMentions({"hunter22", "tok-123"});
}

TEST_F(SecureStoreTest, ValuesLeftInTheFileMoveIntoTheServiceAndLeaveTheFile) {
    fs::create_directories(file.parent_path());
    writeFile(file, {{"Password", "hunter22"}, {"LTFBToken2", "tok-123"}});
    // Password is in both places with different values, DeviceId just here and LTFBToken2 just in
    // the file, so the merge is tested for each combination.
    service->items = {{"DeviceId", "dev-1"}, {"Password", "older"}};
    {
        SecureStore store(connectTo(service), file);
        EXPECT_EQ(store.get("Password").value_or(""), "hunter22");  // the file's value is the newer one
        EXPECT_EQ(store.get("DeviceId").value_or(""), "dev-1");
        EXPECT_EQ(store.place(), SecureStore::Place::Service);
        store.set("Email2", "x");
        EXPECT_TRUE(store.flush());
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(itemsOf(*service), (SecretMap{{"DeviceId", "dev-1"},
                                           {"Email2", "x"},
                                           {"LTFBToken2", "tok-123"},
                                           {"Password", "hunter22"}}));
    // The two are Password and LTFBToken2. DeviceId was in the service already and Email2 was set
    // later, so neither counts.
    EXPECT_TRUE(eng::Log::contains("Moved 2 credentials from the file into the secret service"));
    EXPECT_TRUE(eng::Log::contains("Credentials are kept in the desktop's secret service"));
    expectNoLogMentions({"hunter22", "tok-123", "dev-1"});
}

TEST_F(SecureStoreTest, AValueTheServiceRefusesStaysInTheOwnerOnlyFileUntilALaterRunMovesIt) {
    fs::create_directories(file.parent_path());
    writeFile(file, {{"Password", "hunter22"}, {"LTFBToken2", "tok-123"}});
    // One refused key comes from the file and the other is set during the run, so both ways into
    // the service meet a refusal.
    service->refused = {"LTFBToken2", "DeviceId"};
    {
        SecureStore store(connectTo(service), file);
        EXPECT_EQ(store.get("LTFBToken2").value_or(""), "tok-123");
        store.set("DeviceId", "dev-1");
        EXPECT_TRUE(store.flush());  // kept, if not where it should be
    }
    EXPECT_TRUE(eng::Log::mentions("Keeping DeviceId in the owner-only file", eng::LogLevel::Error));
    // Password was accepted and has left the file; the two refused values are what remains in it.
    EXPECT_EQ(fileValues(file), (SecretMap{{"DeviceId", "dev-1"}, {"LTFBToken2", "tok-123"}}));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(itemsOf(*service), (SecretMap{{"Password", "hunter22"}}));

    service->refused.clear();
    {
        SecureStore store(connectTo(service), file);
        EXPECT_EQ(store.get("DeviceId").value_or(""), "dev-1");
    }
    EXPECT_FALSE(fs::exists(file));
    // Password from the first run, plus DeviceId and LTFBToken2, which moved once nothing was
    // refused.
    EXPECT_EQ(itemsOf(*service).size(), 3u);
    expectNoLogMentions({"hunter22", "tok-123", "dev-1"});
}

TEST_F(SecureStoreTest, AServiceThatCannotBeReadLeavesEverythingInTheFile) {
    fs::create_directories(file.parent_path());
    writeFile(file, {{"Password", "hunter22"}});
    service->unreadable = true;
    {
        SecureStore store(connectTo(service), file);
        EXPECT_EQ(store.place(), SecureStore::Place::File);
        EXPECT_EQ(store.get("Password").value_or(""), "hunter22");
        store.set("LTFBToken2", "tok-123");
        EXPECT_TRUE(store.flush());
    }
    EXPECT_EQ(fileValues(file), (SecretMap{{"LTFBToken2", "tok-123"}, {"Password", "hunter22"}}));
    // A service that cannot be read is not written to either.
    EXPECT_TRUE(itemsOf(*service).empty());
}

TEST_F(SecureStoreTest, RemovingTakesTheValueOutOfTheServiceAndTheFile) {
    service->items = {{"Password", "hunter22"}, {"LTFBToken2", "tok-123"}};
    SecureStore store(connectTo(service), file);
    store.remove("Password");
    // Removing an unknown key must not make the flush below fail.
    store.remove("NeverThere");
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.has("Password"));
    EXPECT_EQ(itemsOf(*service), (SecretMap{{"LTFBToken2", "tok-123"}}));
}

TEST_F(SecureStoreTest, ASlowServiceHoldsReadsOnlyBrieflyAndChangesMadeMeanwhileWin) {
    // loadAll blocks until this promise is fulfilled, which lets the test decide when the service
    // answers.
    std::promise<void> answer;
    service->answer = answer.get_future().share();
    service->items = {{"Password", "older"}, {"DeviceId", "dev-1"}, {"LTFBToken2", "tok-123"}};
    // Limits how long a read waits for the service, here 20 ms so that the test stays quick.
    SecureStore store(connectTo(service), file, std::chrono::milliseconds(20));
    EXPECT_FALSE(store.get("Password"));  // gave up waiting
    EXPECT_TRUE(eng::Log::contains("The credential store is still opening; going on without the credentials it keeps"));
    // Both changes come before the service's items are known. They have to win over the loaded
    // values: "newer" replaces "older" and the removed token must not come back.
    store.set("Password", "newer");
    store.remove("LTFBToken2");
    answer.set_value();
    // The service may still be loading here, so flush has to wait for it and then pass the changes
    // on.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.get("Password").value_or(""), "newer");
    EXPECT_EQ(store.get("DeviceId").value_or(""), "dev-1");
    EXPECT_FALSE(store.has("LTFBToken2"));
    EXPECT_EQ(itemsOf(*service), (SecretMap{{"DeviceId", "dev-1"}, {"Password", "newer"}}));
}

TEST_F(SecureStoreTest, AValueSetUnlessStoredGivesWayToTheOneTheSlowServiceKept) {
    std::promise<void> answer;
    service->answer = answer.get_future().share();
    service->items = {{"DeviceId", "dev-1"}};
    SecureStore store(connectTo(service), file, std::chrono::milliseconds(20));
    EXPECT_FALSE(store.get("DeviceId"));
    // The service holds a DeviceId but no Fresh. Once it answers, the first value gives way to
    // "dev-1" and the second is stored.
    store.setUnlessStored("DeviceId", "made-up");
    store.setUnlessStored("Fresh", "new");
    EXPECT_EQ(store.get("DeviceId").value_or(""), "made-up");  // until the service answers
    answer.set_value();
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.get("DeviceId").value_or(""), "dev-1");
    EXPECT_EQ(itemsOf(*service), (SecretMap{{"DeviceId", "dev-1"}, {"Fresh", "new"}}));
    store.setUnlessStored("DeviceId", "again");  // open now: the kept value stays
    EXPECT_EQ(store.get("DeviceId").value_or(""), "dev-1");
}

// A store that could not be read may hold the player's identity: it is kept, the player is
// told, and an identity made up meanwhile is used for this run only.
TEST_F(SecureStoreTest, ADamagedFileIsSetAsideAndNoIdentityIsWrittenInItsPlace) {
    fs::create_directories(file.parent_path());
    // Cut off in the middle of a key, so it does not parse although a DeviceId can still be seen
    // in it.
    const std::string damaged = R"({"DeviceId": "dev-1", "Passw)";
    std::ofstream(file) << damaged;
    {
        SecureStore store(noService(), file);
        EXPECT_EQ(store.place(), SecureStore::Place::File);
        ASSERT_TRUE(store.problem());
        EXPECT_NE(store.problem()->find(file.string() + ".corrupt"), std::string::npos) << *store.problem();
        store.setUnlessStored("DeviceId", "made-up");
        EXPECT_EQ(store.get("DeviceId").value_or(""), "made-up");
        EXPECT_TRUE(store.flush());
    }
    EXPECT_TRUE(eng::Log::mentions("moved to " + file.string() + ".corrupt", eng::LogLevel::Error));
    std::ifstream aside(file.string() + ".corrupt");
    // The set-aside copy must hold the damaged text byte for byte, so that nothing in it is lost.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), damaged);
    // The flush succeeded without writing a file, because the made-up identity was the sole value
    // and is not kept.
    EXPECT_FALSE(fs::exists(file));
    // The next run starts clean.
    SecureStore next(noService(), file);
    EXPECT_FALSE(next.problem());
    EXPECT_FALSE(next.has("DeviceId"));
}

TEST_F(SecureStoreTest, AnIdentityMadeUpWhileTheServiceCannotBeReadNeverReplacesTheKeptOne) {
    service->items = {{"DeviceId", "dev-1"}};
    // The service still has an identity, but this run cannot see it.
    service->unreadable = true;
    {
        SecureStore store(connectTo(service), file);
        EXPECT_EQ(store.place(), SecureStore::Place::File);
        ASSERT_TRUE(store.problem());
        store.setUnlessStored("DeviceId", "made-up");
        EXPECT_EQ(store.get("DeviceId").value_or(""), "made-up");
        store.set("Password", "hunter22");  // what the player enters is kept as ever
        EXPECT_TRUE(store.flush());
    }
    // The made-up DeviceId must stay out of the file. A file value wins over the service's when
    // the two are merged, so the next run would replace "dev-1" with it.
    EXPECT_EQ(fileValues(file), (SecretMap{{"Password", "hunter22"}}));
    service->unreadable = false;
    SecureStore later(connectTo(service), file);
    // The service can be read again, and the identity it kept is back.
    EXPECT_EQ(later.get("DeviceId").value_or(""), "dev-1");
    EXPECT_FALSE(later.problem());
}

}  // namespace
