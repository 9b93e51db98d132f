// The token's item in the Secret Service (gnome-keyring, KeePassXC, ...), the
// desktop's own credential store. Every call is libsecret's asynchronous form:
// its answer comes through the main loop, so a prompt that the store opens (a
// password for a new keyring, an unlock) never holds the windows up.
#include "token_store.h"

#include "platform/gtk/gobject_ptr.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <utility>

namespace quorvel::auth {

namespace {

using platform::gtk::adopt;
using platform::gtk::GErrorPtr;
using platform::gtk::GObjectPtr;

constexpr char const* service_name = "quorvel";
constexpr char const* account_name = "auth_token";
constexpr char const* default_alias = "default";
// What the desktop's own prompt calls the keyring it creates when there is none.
constexpr char const* new_keyring_label = "Default keyring";

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;

struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// The item is addressed by service and account alone, with no schema name:
// libsecret would add one as a third attribute, and an item written by
// another tool (secret-tool, a keyring manager) with the same two attributes
// would then not be replaced but doubled.
Attributes token_attributes()
{
    Attributes attributes(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(attributes.get(), const_cast<char*>("service"), const_cast<char*>(service_name));
    g_hash_table_insert(attributes.get(), const_cast<char*>("account"), const_cast<char*>(account_name));
    return attributes;
}

KeyringFailure failure_of(GError* raw, std::optional<KeyringProblem> problem = std::nullopt)
{
    GErrorPtr error(raw);
    if (!error)
        return { problem.value_or(KeyringProblem::Refused), "Unknown Secret Service error" };
    // "GDBus.Error:org.freedesktop...: " says nothing a person can act on.
    g_dbus_error_strip_remote_error(error.get());
    std::string detail = error->message;
    if (problem)
        return { *problem, detail };
    if (g_error_matches(error.get(), SECRET_ERROR, SECRET_ERROR_IS_LOCKED))
        return { KeyringProblem::Locked, detail };
    // gnome-keyring answers a call on a keyring that does not exist as an unknown method.
    if (g_error_matches(error.get(), SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT)
        || g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT)
        || g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD))
        return { KeyringProblem::NoKeyring, detail };
    if (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
        || g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
        return { KeyringProblem::Unavailable, detail };
    return { KeyringProblem::Refused, detail };
}

// Takes back the state an asynchronous call was handed. Whatever the call
// needs from the state is read before the call: the state is released in the
// same argument list, in an order the language leaves open.
template<typename State>
std::unique_ptr<State> adopt_state(gpointer data) { return std::unique_ptr<State>(static_cast<State*>(data)); }

// The session with the Secret Service, then `next` with it; a bus or a
// service that does not answer is Unavailable.
template<typename State>
void with_service(std::unique_ptr<State> state, void (*next)(std::unique_ptr<State>))
{
    struct Call {
        std::unique_ptr<State> state;
        void (*next)(std::unique_ptr<State>);
    };
    secret_service_get(SECRET_SERVICE_OPEN_SESSION, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto call = adopt_state<Call>(data);
            GError* error = nullptr;
            auto* service = secret_service_get_finish(result, &error);
            if (!service) {
                call->state->done(std::unexpected(failure_of(error, KeyringProblem::Unavailable)));
                return;
            }
            call->state->service = adopt(service);
            call->next(std::move(call->state));
        },
        new Call { std::move(state), next });
}

struct ReadState {
    KeyringDone<std::optional<std::string>> done;
    GObjectPtr<SecretService> service;
};

void lookup(std::unique_ptr<ReadState> state)
{
    auto* service = state->service.get();
    // A locked item is unlocked first, which may prompt; a prompt that is
    // cancelled reads as no item.
    secret_service_lookup(service, nullptr, token_attributes().get(), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto state = adopt_state<ReadState>(data);
            GError* error = nullptr;
            SecretValuePtr value(secret_service_lookup_finish(SECRET_SERVICE(source), result, &error));
            if (error)
                return state->done(std::unexpected(failure_of(error)));
            if (!value)
                return state->done(std::nullopt);
            gsize length = 0;
            gchar const* data_text = secret_value_get(value.get(), &length);
            if (!g_utf8_validate(data_text, static_cast<gssize>(length), nullptr))
                return state->done(std::unexpected(KeyringFailure { KeyringProblem::Refused, "The stored secret is not UTF-8 text" }));
            state->done(std::string(data_text, length));
        },
        state.release());
}

// Storing: the default keyring is found, created when there is none (the
// desktop asks for its password) and unlocked when it is locked (the desktop
// asks again), then the item is written into it. A prompt the user cancels
// is told apart from the store's other refusals.
struct WriteState {
    KeyringDone<void> done;
    std::string secret;
    GObjectPtr<SecretService> service;
    GObjectPtr<SecretCollection> collection;
};

void store_item(std::unique_ptr<WriteState> state)
{
    SecretValuePtr value(secret_value_new(state->secret.data(), static_cast<gssize>(state->secret.size()), "text/plain"));
    auto* service = state->service.get();
    auto const* path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(state->collection.get()));
    secret_service_store(service, nullptr, token_attributes().get(), path, "Quorvel session token", value.get(), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto state = adopt_state<WriteState>(data);
            GError* error = nullptr;
            if (!secret_service_store_finish(SECRET_SERVICE(source), result, &error))
                return state->done(std::unexpected(failure_of(error)));
            state->done({});
        },
        state.release());
}

void unlock_then_store(std::unique_ptr<WriteState> state)
{
    if (!secret_collection_get_locked(state->collection.get()))
        return store_item(std::move(state));
    GList objects { state->collection.get(), nullptr, nullptr };
    auto* service = state->service.get();
    secret_service_unlock(service, &objects, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto state = adopt_state<WriteState>(data);
            GError* error = nullptr;
            GList* unlocked = nullptr;
            auto count = secret_service_unlock_finish(SECRET_SERVICE(source), result, &unlocked, &error);
            g_list_free_full(unlocked, g_object_unref);
            if (error)
                return state->done(std::unexpected(failure_of(error)));
            // Nothing unlocked and no error: the prompt was dismissed.
            if (count == 0)
                return state->done(std::unexpected(KeyringFailure { KeyringProblem::UnlockCancelled, "The unlock prompt was dismissed" }));
            store_item(std::move(state));
        },
        state.release());
}

void create_keyring(std::unique_ptr<WriteState> state)
{
    auto* service = state->service.get();
    secret_collection_create(service, new_keyring_label, default_alias, SECRET_COLLECTION_CREATE_NONE, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto state = adopt_state<WriteState>(data);
            GError* error = nullptr;
            auto* collection = secret_collection_create_finish(result, &error);
            if (!collection) {
                // A dismissed prompt (or one that could not be shown) leaves
                // the new keyring's path empty, which libsecret reports as an
                // object that does not exist.
                bool dismissed = !error || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT)
                    || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)
                    || g_error_matches(error, SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT);
                return state->done(std::unexpected(failure_of(error, dismissed ? std::optional(KeyringProblem::CreateCancelled) : std::nullopt)));
            }
            state->collection = adopt(collection);
            unlock_then_store(std::move(state));
        },
        state.release());
}

void find_keyring(std::unique_ptr<WriteState> state)
{
    auto* service = state->service.get();
    secret_collection_for_alias(service, default_alias, SECRET_COLLECTION_NONE, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto state = adopt_state<WriteState>(data);
            GError* error = nullptr;
            auto* collection = secret_collection_for_alias_finish(result, &error);
            if (error)
                return state->done(std::unexpected(failure_of(error)));
            if (!collection)
                return create_keyring(std::move(state));
            state->collection = adopt(collection);
            unlock_then_store(std::move(state));
        },
        state.release());
}

struct RemoveState {
    KeyringDone<void> done;
    GObjectPtr<SecretService> service;
};

void clear_items(std::unique_ptr<RemoveState> state)
{
    auto* service = state->service.get();
    secret_service_clear(service, nullptr, token_attributes().get(), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto state = adopt_state<RemoveState>(data);
            GError* error = nullptr;
            // FALSE without an error means nothing matched: already cleared.
            if (!secret_service_clear_finish(SECRET_SERVICE(source), result, &error) && error)
                return state->done(std::unexpected(failure_of(error)));
            state->done({});
        },
        state.release());
}

class SecretServiceEntry final : public KeyringEntry {
public:
    void read(KeyringDone<std::optional<std::string>> done) override
    {
        with_service(std::make_unique<ReadState>(ReadState { std::move(done), {} }), lookup);
    }

    void write(std::string secret, KeyringDone<void> done) override
    {
        with_service(std::make_unique<WriteState>(WriteState { std::move(done), std::move(secret), {}, {} }), find_keyring);
    }

    void remove(KeyringDone<void> done) override
    {
        with_service(std::make_unique<RemoveState>(RemoveState { std::move(done), {} }), clear_items);
    }
};

}

std::expected<std::unique_ptr<KeyringEntry>, KeyringFailure> keyring_entry()
{
    return std::make_unique<SecretServiceEntry>();
}

}
