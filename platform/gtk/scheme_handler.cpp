#include "scheme_handler.h"

#include "gobject_ptr.h"

#include <webkit2/webkit2.h>

#include <optional>
#include <utility>
#include <vector>

namespace quorvel::platform::gtk {

bool is_within_origin(std::string_view uri, std::string_view origin)
{
    return uri.starts_with(origin) && (uri.size() == origin.size() || uri[origin.size()] == '/');
}

SchemeHandler::SchemeHandler(std::string scheme, std::string host, AssetResolver assets)
    : m_scheme(std::move(scheme))
    , m_origin(m_scheme + "://" + host)
    , m_assets(std::move(assets))
{
}

void SchemeHandler::install(WebKitWebContext* context)
{
    webkit_web_context_register_uri_scheme(context, m_scheme.c_str(),
        [](WebKitURISchemeRequest* request, gpointer self) {
            static_cast<SchemeHandler const*>(self)->serve(request);
        },
        this, nullptr);
    auto* security = webkit_web_context_get_security_manager(context);
    // Secure, so crypto.subtle and the other secure-context APIs work;
    // CORS-enabled, so pages can call the service with credentials.
    webkit_security_manager_register_uri_scheme_as_secure(security, m_scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, m_scheme.c_str());
}

void SchemeHandler::serve(WebKitURISchemeRequest* request) const
{
    char const* raw = webkit_uri_scheme_request_get_uri(request);
    std::string_view uri = raw ? raw : "";
    std::optional<Asset> asset;
    if (is_within_origin(uri, m_origin) && m_assets)
        asset = m_assets(uri.substr(m_origin.size()));
    int status = asset ? 200 : 404;
    if (!asset)
        asset = Asset { .bytes = { 'N', 'o', 't', ' ', 'f', 'o', 'u', 'n', 'd' }, .mime_type = "text/plain" };
    auto size = gint64(asset->bytes.size());
    // The stream keeps the bytes; the asset itself goes when this returns.
    auto* owned = new std::vector<unsigned char>(std::move(asset->bytes));
    GBytesPtr bytes(g_bytes_new_with_free_func(owned->data(), owned->size(),
        [](gpointer data) { delete static_cast<std::vector<unsigned char>*>(data); }, owned));
    auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto response = adopt(webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_status(response.get(), guint(status), status == 200 ? "OK" : "Not Found");
    webkit_uri_scheme_response_set_content_type(response.get(), asset->mime_type.c_str());
    // Pages read the type from the headers too (the router accepts a route
    // payload only as text/plain); nothing else is added, no policy header.
    auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", asset->mime_type.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}
