// The token's item in the Secret Service (gnome-keyring, KeePassXC, ...), the
// desktop's own credential store.
#include "token_store.h"

#include "platform/gtk/gobject_ptr.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

namespace quorvel::auth {

namespace {

using platform::gtk::GErrorPtr;
using platform::gtk::GObjectPtr;

constexpr char const* service_name = "quorvel";
constexpr char const* account_name = "auth_token";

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

std::string message_of(GError* raw)
{
    GErrorPtr error(raw);
    if (!error)
        return "Unknown Secret Service error";
    // "GDBus.Error:org.freedesktop...: " says nothing a person can act on.
    g_dbus_error_strip_remote_error(error.get());
    return error->message;
}

class SecretServiceEntry final : public KeyringEntry {
public:
    explicit SecretServiceEntry(GObjectPtr<SecretService> service)
        : m_service(std::move(service))
    {
    }

    std::expected<std::optional<std::string>, std::string> read() override
    {
        GError* error = nullptr;
        SecretValuePtr value(secret_service_lookup_sync(m_service.get(), nullptr, token_attributes().get(), nullptr, &error));
        if (error)
            return std::unexpected(message_of(error));
        if (!value)
            return std::nullopt;
        gsize length = 0;
        gchar const* data = secret_value_get(value.get(), &length);
        if (!g_utf8_validate(data, static_cast<gssize>(length), nullptr))
            return std::unexpected("The stored secret is not UTF-8 text");
        return std::string(data, length);
    }

    std::expected<void, std::string> write(std::string const& secret) override
    {
        SecretValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
        GError* error = nullptr;
        if (!secret_service_store_sync(m_service.get(), nullptr, token_attributes().get(), SECRET_COLLECTION_DEFAULT,
                "Quorvel session token", value.get(), nullptr, &error))
            return std::unexpected(message_of(error));
        return {};
    }

    std::expected<void, std::string> remove() override
    {
        GError* error = nullptr;
        // FALSE without an error means nothing matched: already cleared.
        if (!secret_service_clear_sync(m_service.get(), nullptr, token_attributes().get(), nullptr, &error) && error)
            return std::unexpected(message_of(error));
        return {};
    }

private:
    GObjectPtr<SecretService> m_service;
};

}

std::expected<std::unique_ptr<KeyringEntry>, std::string> keyring_entry()
{
    GError* error = nullptr;
    auto* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service)
        return std::unexpected(message_of(error));
    return std::make_unique<SecretServiceEntry>(platform::gtk::adopt(service));
}

}
