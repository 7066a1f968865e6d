#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/interception/packet.h"
#include "platform/network/marks.h"
#include "platform/network/watched_descriptor.h"

namespace tavoro::platform {

/// Whether the packet numbered `later` was queued after the one numbered `earlier`. The numbers wrap.
inline bool isQueuedAfter(std::uint32_t later, std::uint32_t earlier) {
  return static_cast<std::int32_t>(later - earlier) > 0;
}

/// Packets that wait in the kernel for a verdict. While the queue is full, or its reader stalls, further
/// packets are dropped: none passes unjudged. Used from one queue.
class VerdictQueue {
 public:
  static constexpr std::uint32_t capacity = 16384;

  struct Entry {
    std::uint32_t id = 0;
    std::optional<Packet> packet;
  };

  /// Throws; with EBUSY when another process has the queue.
  explicit VerdictQueue(std::uint16_t number);

  /// False once it is closed.
  Task<bool> readable() { return socket_.readable(); }

  /// A batch of what is waiting, oldest first. Payloads last as those of `receiveBatch` do.
  std::vector<Entry> read();

  /// Whether the last `read` left nothing behind.
  bool wasEmptied() const { return wasEmptied_; }

  /// The packets are numbered in the order in which they were queued. No packet queued before this call has a
  /// higher number than it gives: the kernel's own count while the last `read` left some behind, which costs
  /// some microseconds, and otherwise the most that the queue can hold beyond what was read.
  std::uint32_t lastQueued();

  /// Whether the packet numbered `id`, and every one before it, has been read.
  bool hasRead(std::uint32_t id) const { return !isQueuedAfter(id, lastRead_); }

  /// Lets a packet go on, with `mark`.
  void pass(std::uint32_t id, Mark mark = Mark::none);
  void drop(std::uint32_t id);

  /// Drops every packet up to `id` that has had no verdict.
  void dropThrough(std::uint32_t id);

  /// Sends the verdicts given so far. The kernel moves the packets on inside this call.
  void flush();

  /// Drops what still waits. From here on packets take their normal route.
  void close() { socket_.close(); }

 private:
  void addVerdict(int type, std::uint32_t id, int verdict, Mark mark);

  const std::uint16_t number_;
  WatchedDescriptor socket_;
  /// The kernel's list of the queues, with the last number that each has given, and room to read it whole.
  FileDescriptor queues_;
  std::vector<char> queueList_;
  std::uint32_t lastRead_ = 0;
  std::vector<char> verdicts_;
  bool wasEmptied_ = true;
};

}  // namespace tavoro::platform
