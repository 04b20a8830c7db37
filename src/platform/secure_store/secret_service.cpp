/*
 * Stores secrets as items of the desktop's secret service through libsecret's blocking calls.
 * ConnectSecretService looks for a session bus, asks it whether the service is running, and only
 * then opens a session and hands it to the backend object. Items carry the data folder and the key
 * as attributes, which searches, updates and removals match on. The backend's calls share one
 * cancellable, so a cancel from another thread ends the one that is waiting.
 */
#include "platform/secure_store/secret_service.hpp"

#include <libsecret/secret.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/log.hpp"

namespace plat {
namespace {

// With SECRET_SCHEMA_NONE the schema name takes part in matching too, so renaming it or an
// attribute would put items already saved out of reach.
const SecretSchema kSchema = {
    "org.flipstead.Credential",
    SECRET_SCHEMA_NONE,
    {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"folder", SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Long enough for a busy desktop, short enough that quitting the game never hangs on it.
constexpr int kCallTimeoutMs = 5000;
// The probe is answered by the bus itself, not by a keyring, so it gets less time.
constexpr int kProbeTimeoutMs = 1000;

struct GObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

struct HashUnref {
    void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using Attributes = std::unique_ptr<GHashTable, HashUnref>;

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};

// Takes the error of a failed call; its text names the D-Bus fault, never a value.
std::string takeError(GError*& error) {
    // GLib wants the error pointer null before the next call, so it is cleared as ownership moves
    // to the local.
    std::unique_ptr<GError, ErrorFree> owned(error);
    error = nullptr;
    return owned ? owned->message : "unknown error";
}

// Without an address GIO would try to launch a bus of its own; a missing bus means no service.
bool sessionBusConfigured() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // With no address set, XDG_RUNTIME_DIR=/run/user/1000 makes this look for /run/user/1000/bus.
    return runtime && *runtime && ::access((std::string(runtime) + "/bus").c_str(), F_OK) == 0;
}

// Asks the bus whether the service's name has an owner. Calling the service directly instead could
// make the bus start it.
bool serviceRunning() {
    GError* error = nullptr;
    GPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus) {
        // Called for its cleanup alone; the text is dropped, and the caller just learns that there
        // is no service.
        takeError(error);
        return false;
    }
    // The game goes on when the desktop session's bus goes away under it.
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
        kProbeTimeoutMs, nullptr, &error);
    if (!reply) {
        takeError(error);
        return false;
    }
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

class SecretServiceBackend final : public SecretBackend {
public:
    SecretServiceBackend(GPtr<SecretService> service, GPtr<GCancellable> cancel, std::string scope)
        : service_(std::move(service)), cancel_(std::move(cancel)), scope_(std::move(scope)) {}

    // Returns nullopt only when the search fails. No matches gives an empty map, which the
    // credential store takes as a readable service.
    std::optional<SecretMap> loadAll() override {
        Attributes attrs = attributes(nullptr);
        GError* error = nullptr;
        // ALL asks for every match instead of the first, UNLOCK may show the user a prompt, and
        // LOAD_SECRETS fetches the values along with the items.
        const auto flags =
            static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
        GList* items = secret_service_search_sync(service_.get(), &kSchema, attrs.get(), flags, cancel_.get(), &error);
        // A null list is also what no matches looks like, so the error decides.
        if (error) {
            eng::Log::error("The secret service could not be searched: " + takeError(error));
            return std::nullopt;
        }
        SecretMap values;
        for (GList* i = items; i; i = i->next) {
            auto* item = static_cast<SecretItem*>(i->data);
            Attributes found(secret_item_get_attributes(item));
            const auto* key = static_cast<const char*>(g_hash_table_lookup(found.get(), "key"));
            // An item still locked (its unlock prompt was dismissed) has no secret to give.
            SecretValue* secret = secret_item_get_secret(item);
            if (key && secret) {
                gsize length = 0;
                const gchar* bytes = secret_value_get(secret, &length);
                // The explicit length keeps zero bytes inside a value. If two items carry the same
                // key, the later one in the list wins.
                values[key] = std::string(bytes, length);
            }
            if (secret) secret_value_unref(secret);
        }
        // Frees the list and the reference it holds on each item.
        g_list_free_full(items, g_object_unref);
        return values;
    }

    // An item of the default collection with the same folder and key is updated, so storing a key
    // twice does not leave two items.
    bool store(const std::string& key, const std::string& value) override {
        Attributes attrs = attributes(key.c_str());
        SecretValue* secret = secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
        // The label is for people browsing their keyring; lookups go by the attributes.
        const std::string label = "Flipstead " + key + " (" + scope_ + ")";
        GError* error = nullptr;
        const bool ok = secret_service_store_sync(service_.get(), &kSchema, attrs.get(), SECRET_COLLECTION_DEFAULT,
                                                  label.c_str(), secret, cancel_.get(), &error);
        secret_value_unref(secret);
        if (!ok) eng::Log::error("The secret service did not keep " + key + ": " + takeError(error));
        return ok;
    }

    bool erase(const std::string& key) override {
        Attributes attrs = attributes(key.c_str());
        GError* error = nullptr;
        // False without an error only says nothing matched.
        secret_service_clear_sync(service_.get(), &kSchema, attrs.get(), cancel_.get(), &error);
        if (!error) return true;
        eng::Log::error("The secret service did not remove " + key + ": " + takeError(error));
        return false;
    }

    // A cancelled GCancellable stays cancelled and is not reset here, so later calls of this
    // backend fail at once too.
    void cancel() override { g_cancellable_cancel(cancel_.get()); }

private:
    // The table points into `key` and scope_, which outlive it.
    Attributes attributes(const char* key) const {
        // Made without free functions, so dropping the table leaves the borrowed strings alone.
        Attributes attrs(g_hash_table_new(g_str_hash, g_str_equal));
        g_hash_table_insert(attrs.get(), const_cast<char*>("folder"), const_cast<char*>(scope_.c_str()));
        // Without a key the folder is the only attribute to match, which is how loadAll finds
        // every item of this folder.
        if (key) g_hash_table_insert(attrs.get(), const_cast<char*>("key"), const_cast<char*>(key));
        return attrs;
    }

    GPtr<SecretService> service_;
    GPtr<GCancellable> cancel_;
    std::string scope_;
};

}  // namespace

std::unique_ptr<SecretBackend> ConnectSecretService(const std::string& scope) {
    if (!sessionBusConfigured() || !serviceRunning()) return nullptr;
    GPtr<GCancellable> cancel(g_cancellable_new());
    GError* error = nullptr;
    GPtr<SecretService> service(secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION,
                                                         cancel.get(), &error));
    if (!service) {
        eng::Log::error("The secret service could not be opened: " + takeError(error));
        return nullptr;
    }
    // Applies to calls through this proxy that set no timeout of their own; the opening above ran
    // before it.
    g_dbus_proxy_set_default_timeout(G_DBUS_PROXY(service.get()), kCallTimeoutMs);
    return std::make_unique<SecretServiceBackend>(std::move(service), std::move(cancel), scope);
}

}  // namespace plat
