#pragma once

namespace tavoro::platform {

/// Gives the system back what the allocator holds unused, in every thread's arena. Blocks for a moment each
/// thread that allocates meanwhile: call it on a background queue, after much has been freed.
void returnFreeMemory();

}  // namespace tavoro::platform
