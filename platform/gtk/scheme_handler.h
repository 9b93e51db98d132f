#pragma once

#include "../core/assets.h"

#include <string>
#include <string_view>

extern "C" {
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
}

namespace quorvel::platform::gtk {

// The address is the origin itself or lies under it.
bool is_within_origin(std::string_view uri, std::string_view origin);

// Serves every request of the shell's own scheme from the program's assets.
class SchemeHandler {
public:
    SchemeHandler(std::string scheme, std::string host, AssetResolver assets);

    SchemeHandler(SchemeHandler const&) = delete;
    SchemeHandler& operator=(SchemeHandler const&) = delete;

    // Registers the scheme on the context; the handler must outlive it.
    void install(WebKitWebContext*);

    std::string const& origin() const { return m_origin; }

private:
    void serve(WebKitURISchemeRequest*) const;

    std::string m_scheme;
    std::string m_origin;
    AssetResolver m_assets;
};

}
