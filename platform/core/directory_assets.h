#pragma once

#include "assets.h"

#include <filesystem>

namespace quorvel::platform {

// Serves files from a folder, for tests of the shell that need no embedded
// table; the program itself serves its embedded table. A path is tried as it is,
// then with ".html", then with "/index.html"; anything else gets the root page.
// Nothing outside the folder is ever read.
AssetResolver directory_assets(std::filesystem::path root);

std::string mime_type_for(std::string_view path);

}
