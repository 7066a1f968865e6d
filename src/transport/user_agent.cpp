#include "transport/user_agent.h"

#include <cerrno>

#include <sys/utsname.h>

#include "platform/dependencies/immortal.h"

namespace tavoro::transport {
namespace {

UserAgent describeProcess() {
  utsname system{};
  if (::uname(&system) != 0) return {};
  return {std::string(program_invocation_short_name) + " (" + system.sysname + "; " + system.machine + ")"};
}

}  // namespace

const UserAgent& UserAgent::default_() {
  static platform::Immortal<UserAgent> agent(describeProcess());
  return *agent;
}

}  // namespace tavoro::transport
