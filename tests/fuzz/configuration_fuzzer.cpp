#include <nlohmann/json.hpp>

#include "ferrolite/provider_configuration.h"
#include "platform/coding/json_text.h"
#include "platform/error/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace tavoro;
  try {
    ferrolite::FerroliteProviderConfiguration::from(platform::parseJSON(platform::Data(bytes, bytes + size)));
  } catch (const Error&) {  // NOLINT(bugprone-empty-catch): the one sound way to refuse it
  }
  return 0;
}
