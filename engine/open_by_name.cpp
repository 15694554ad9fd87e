// Opening game data by name through the data handler, and the switch to a package's link
// warp when a listed name cannot be read from any copy of its package.

#include <memory>

#include "data/data_handler.h"
#include "data/stream.h"
#include "engine/engine.h"

std::unique_ptr<Stream> Engine::openByName(const char* name) {
  if (!name) return nullptr;
  // Without a handler (an engine that was never initialised) names are loose files.
  if (!dataHandler_) return createFileStream(name);
  if (std::unique_ptr<Stream> stream = dataHandler_->openStream(name)) return stream;
  if (enteringLinkWarp_) {
    // The link warp's own data is missing too: give up instead of switching again. The
    // flag stays set until that switch is over, so anything else missing while the link
    // warp is entered is refused the same way rather than starting another switch.
    Log("!!Link warp reentrance with the data handler");
    return nullptr;
  }
  char linkWarp[LinkWarpCapacity] = {};
  if (dataHandler_->getLinkWarp(name, linkWarp) == 0) return nullptr;
  linkWarp[LinkWarpCapacity - 1] = '\0';
  enteringLinkWarp_ = true;
  GotoWarp(linkWarp);
  enteringLinkWarp_ = false;
  return nullptr;
}
