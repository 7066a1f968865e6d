/*
 * Takes packets from one kernel netfilter queue and hands back what is to become of each. The
 * constructor binds the queue; `read` then parses a batch and records the last number seen, and
 * the verdict methods only append messages to a buffer. No verdict reaches the kernel before
 * `flush`, which sends them in the order in which they were given. `lastQueued` starts from what
 * the latest `read` recorded, so its answer is only as fresh as that call.
 */
#include "platform/interception/verdict_queue.h"

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <libnetfilter_queue/libnetfilter_queue.h>
#include <linux/netfilter.h>

#include "platform/netlink/netlink_socket.h"
#include "platform/network/receive_batch.h"
#include "platform/network/socket_address.h"

namespace tavoro::platform {
namespace {

constexpr int socketBufferSize = 16 * 1024 * 1024;
/// Each of the queues of the most workers takes a line of some 55 characters.
constexpr std::size_t queueListSize = 64 * 1024;

NetlinkRequest queueRequest(int type, std::uint16_t number) {
  return {static_cast<std::uint16_t>(NFNL_SUBSYS_QUEUE << 8 | type), 0,
          nfgenmsg{.nfgen_family = AF_UNSPEC, .version = NFNETLINK_V0, .res_id = htons(number)}};
}

FileDescriptor bindQueue(std::uint16_t number) {
  NetlinkSocket socket(NETLINK_NETFILTER);
  setSocketOption(socket.descriptor(), SOL_SOCKET, SO_RCVBUFFORCE, socketBufferSize);
  setSocketOption(socket.descriptor(), SOL_NETLINK, NETLINK_NO_ENOBUFS, 1);

  // One message carries the binding, the copying of whole payloads and the queue's length, so a
  // single acknowledgement covers all three.
  NetlinkRequest request = queueRequest(NFQNL_MSG_CONFIG, number);
  nfq_nlmsg_cfg_put_cmd(&request.message(), AF_UNSPEC, NFQNL_CFG_CMD_BIND);
  nfq_nlmsg_cfg_put_params(&request.message(), NFQNL_COPY_PACKET, 0xffff);
  nfq_nlmsg_cfg_put_qmaxlen(&request.message(), VerdictQueue::capacity);
  if (const Result<> bound = socket.perform(request); !bound) {
    // To a process with the privilege, that is how the kernel says that the queue is taken.
    if (bound.error().isPosix(EPERM))
      throw Error(posixErrorDomain, EBUSY, "Another instance is already running");
    throw Error::posix(static_cast<int>(bound.error().code()), "This kernel has no netfilter queue");
  }
  // The duplicate shares the socket, so the queue stays bound when the local `socket` closes its
  // own descriptor on return.
  return FileDescriptor(
      checkSystemCall(::fcntl(socket.descriptor(), F_DUPFD_CLOEXEC, 0), "Opening the queue"));
}

}  // namespace

VerdictQueue::VerdictQueue(std::uint16_t number)
    : number_(number),
      socket_(bindQueue(number)),
      queues_(::open("/proc/net/netfilter/nfnetlink_queue", O_RDONLY | O_CLOEXEC)) {}

// Each line: the queue's number, its reader, its length, copy mode and range, two counts of drops and the
// last number given.
std::uint32_t VerdictQueue::lastQueued() {
  // With 100 read last, this gives 100 + 16384 = 16484. The sum may wrap, which `isQueuedAfter`
  // allows for.
  if (wasEmptied_ || !queues_) return lastRead_ + capacity;
  queueList_.resize(queueListSize);
  // Reading from offset 0 each time gets a new list through the same descriptor. A failed read
  // becomes an empty text, which ends in the estimate below.
  const ssize_t size = ::pread(queues_.get(), queueList_.data(), queueList_.size(), 0);
  std::istringstream lines(
      std::string(queueList_.data(), static_cast<std::size_t>(std::max<ssize_t>(size, 0))));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    unsigned queue = 0;
    std::uint64_t skipped = 0;
    std::uint32_t last = 0;
    fields >> queue;
    // Six columns lie between the queue's number and its last packet's. A line too short for them
    // leaves the stream failed and never matches.
    for (int field = 0; field < 6; ++field) fields >> skipped;
    if (fields >> last && queue == number_) return last;
  }
  return lastRead_ + capacity;
}

std::vector<VerdictQueue::Entry> VerdictQueue::read() {
  const auto messages = receiveBatch(socket_.get());
  // Counted before any message is skipped: a batch that isn't full means that nothing more was
  // waiting.
  wasEmptied_ = messages.size() < receiveBatchSize;
  std::vector<Entry> entries;
  entries.reserve(messages.size());
  for (const auto& bytes : messages) {
    const auto* message = reinterpret_cast<const nlmsghdr*>(bytes.data());
    // The kernel's only other message says that a verdict came for a packet that it had already dropped.
    if (message->nlmsg_type == NLMSG_ERROR) continue;
    const NetlinkAttributes attributes(*message, sizeof(nfgenmsg));
    entries.push_back(
        {ntohl(attributes.number(NFQA_PACKET_HDR)), parsePacket(attributes.bytes(NFQA_PAYLOAD))});
    lastRead_ = entries.back().id;
  }
  return entries;
}

// `NF_REPEAT` sends the packet through the hook again with its new mark, so a mark that still
// selects this queue would bring it straight back.
void VerdictQueue::pass(std::uint32_t id, Mark mark) {
  addVerdict(NFQNL_MSG_VERDICT, id, NF_REPEAT, mark);
}

void VerdictQueue::drop(std::uint32_t id) {
  addVerdict(NFQNL_MSG_VERDICT, id, NF_DROP, Mark::none);
}

// With 5, 6, 7 and 9 waiting, 7 drops the first three and leaves 9. A `pass` of 6 given earlier
// still holds, since the kernel meets it first.
void VerdictQueue::dropThrough(std::uint32_t id) {
  addVerdict(NFQNL_MSG_VERDICT_BATCH, id, NF_DROP, Mark::none);
}

void VerdictQueue::addVerdict(int type, std::uint32_t id, int verdict, Mark mark) {
  NetlinkRequest request = queueRequest(type, number_);
  nfq_nlmsg_verdict_put(&request.message(), static_cast<int>(id), verdict);
  nfq_nlmsg_verdict_put_mark(&request.message(), std::to_underlying(mark));
  const auto bytes = request.bytes();
  verdicts_.insert(verdicts_.end(), bytes.begin(), bytes.end());
}

void VerdictQueue::flush() {
  if (!verdicts_.empty() && socket_.isOpen()) ::send(socket_.get(), verdicts_.data(), verdicts_.size(), 0);
  verdicts_.clear();
}

}  // namespace tavoro::platform
