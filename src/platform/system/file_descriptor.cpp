/*
 * Closes a held descriptor on destruction, unless it is negative, and turns negative system call
 * results into thrown errors.
 */
#include "platform/system/file_descriptor.h"

#include <cerrno>

#include <unistd.h>

#include "platform/error/error.h"

namespace tavoro::platform {

FileDescriptor::~FileDescriptor() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

int checkSystemCall(int result, std::string_view context) {
  if (result < 0) throw Error::posix(errno, context);
  return result;
}

}  // namespace tavoro::platform
