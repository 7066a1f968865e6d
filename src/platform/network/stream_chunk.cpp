#include "platform/network/stream_chunk.h"

#include <utility>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavoro::platform {

StreamChunk::StreamChunk(Data bytes, bool isLast)
    : bytes_(std::move(bytes)), size_(bytes_.size()), isLast_(isLast) {}

StreamChunk::StreamChunk(Pipe pipe, std::size_t size) : pipe_(std::move(pipe)), size_(size) {}

Data StreamChunk::take() && {
  if (pipe_) {
    bytes_.resize(size_);
    checkSystemCall(static_cast<int>(::read(pipe_->readEnd.get(), bytes_.data(), size_)), "Reading a pipe");
  }
  bytes_.erase(bytes_.begin(), bytes_.end() - static_cast<std::ptrdiff_t>(size_));
  return std::move(bytes_);
}

ssize_t StreamChunk::sendTo(int socket) {
  const ssize_t sent =
      pipe_ ? ::splice(pipe_->readEnd.get(), nullptr, socket, nullptr, size_, SPLICE_F_NONBLOCK)
            : ::send(socket, bytes_.data() + bytes_.size() - size_, size_,
                     MSG_NOSIGNAL | (isLast_ ? MSG_MORE : 0));
  if (sent > 0) size_ -= sent;
  if (pipe_ && empty()) Pipe::recycle(*std::exchange(pipe_, std::nullopt));
  return sent;
}

}  // namespace tavoro::platform
