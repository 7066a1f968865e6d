/*
 * Shrinks a size in two steps, height and then width, by a ratio taken beforehand: 400x200 within
 * 100x100 becomes 200x100, then 100x50.
 */
#include "foundation/views/geometry.h"

namespace tavoro::foundation {

platform::Size fitting(platform::Size size, platform::Size bounds) {
  const double ratio = size.width / size.height;
  if (size.height > bounds.height) size = {ratio * bounds.height, bounds.height};
  if (size.width > bounds.width) size = {bounds.width, bounds.width / ratio};
  return size;
}

}  // namespace tavoro::foundation
