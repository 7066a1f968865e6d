#include <csignal>
#include <cstdlib>

#include <gmock/gmock.h>

#include "platform/dependencies/dependencies.h"
#include "platform/error/runtime_issue.h"
#include "support/temporary_folder.h"

// Every test program gets the dependencies' test values, a home folder of its own, and a failure for each
// runtime issue.
int main(int argc, char** argv) {
  using namespace tavoro;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::InitGoogleMock(&argc, argv);
  std::signal(SIGPIPE, SIG_IGN);

  const test::TemporaryFolder home;
  ::setenv("HOME", home.path().c_str(), 1);
  for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
    ::unsetenv(name);

  platform::setDependencyContext(platform::DependencyContext::test);
  platform::setIssueReporter([](std::string_view message) { ADD_FAILURE() << "Runtime issue: " << message; });
  return RUN_ALL_TESTS();
}
