#include "compat.h"

#include <cstdlib>

namespace quorvel::platform::gtk {

void apply_runtime_workarounds()
{
    // WebKitGTK 2.42+ renders through DMA-BUF buffers, which fail without a GPU
    // (virtual machines, Xvfb) and leave the view blank. The software path is
    // fine for this program's pages. Remove once the renderer falls back by
    // itself on such displays.
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
}

}
