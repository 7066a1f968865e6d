#pragma once

#include <string>
#include <vector>

// IPv4's reverse-path filter reads a packet's mark only on an interface with `src_valid_mark`: without it, an
// answer is checked as if it had none, and our routes for answers are never consulted. These run on the
// routing actor's queue, block, and never throw.
namespace tavoro::platform {

/// Turns `src_valid_mark` on where it is off, having first noted each such interface in a file of the runtime
/// folder, so that a process killed afterwards leaves it noted.
void validateSourceMarks(const std::vector<std::string>& interfaces);

/// Turns it off again on the interfaces that the file notes, also for an earlier process, and removes the
/// file.
void restoreSourceMarks();

}  // namespace tavoro::platform
