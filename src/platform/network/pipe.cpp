#include "platform/network/pipe.h"

#include <array>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/dependencies/immortal.h"

namespace tavoro::platform {
namespace {

constexpr int capacity = 512 * 1024;
constexpr std::size_t mostSpares = 4;

std::mutex mutex;
Immortal<std::vector<Pipe>> spares;

}  // namespace

std::optional<Pipe> Pipe::acquire() {
  if (const std::lock_guard lock(mutex); !spares->empty()) {
    Pipe pipe = std::move(spares->back());
    spares->pop_back();
    return pipe;
  }
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) < 0) return std::nullopt;
  ::fcntl(ends[0], F_SETPIPE_SZ, capacity);  // A smaller pipe is only slower.
  return Pipe{FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

void Pipe::recycle(Pipe pipe) {
  const std::lock_guard lock(mutex);
  if (spares->size() < mostSpares) spares->push_back(std::move(pipe));
}

}  // namespace tavoro::platform
