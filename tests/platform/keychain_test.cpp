/*
 * Stores and reads secrets through a Secret Service that belongs to the test and can be locked,
 * stopped and restarted under a keychain object that stays the same. Values must survive these
 * changes, and calls made while the service is unusable must throw without altering anything.
 */
#include "platform/keychain/keychain.h"

#include <gmock/gmock.h>

#include "platform/error/error.h"
#include "support/secret_service.h"

namespace tavoro::platform {
namespace {

using testing::HasSubstr;
using testing::Not;

class KeychainTest : public testing::Test {
 protected:
  // Expects "token" to be stored already, so that the two calls to set cover both replacing an
  // item and creating one.
  void expectEveryCallToFail(const std::string& reason) const {
    const auto fails = testing::ThrowsMessage<Error>(HasSubstr(reason));
    EXPECT_THAT([&] { keychain.getData("token"); }, fails);
    EXPECT_THAT([&] { keychain.set(toData("other"), "token"); }, fails);
    EXPECT_THAT([&] { keychain.set(toData("other"), "new"); }, fails);
    EXPECT_THAT([&] { keychain.remove("token"); }, fails);
  }

  // Declared before the keychain, so it is constructed first and destroyed last.
  test::SecretService service;
  const Keychain keychain{"Service"};
};

TEST_F(KeychainTest, KeepsAnyBytesByServiceAndKeyAcrossARestartAndNeverInTheClear) {
  // Zero bytes and invalid UTF-8 would be cut short or altered if the value were handled as text.
  const Data binary{0, 0xff, 0xc3, 0, '\n'};
  keychain.set(toData("first"), "token");
  keychain.set(binary, "token");
  keychain.set({}, "empty");
  Keychain("Other").set(toData("a-secret-to-look-for"), "token");
  service.restart();

  EXPECT_EQ(keychain.getData("token"), binary);
  // A stored empty value differs from a missing one, which reads as nullopt.
  EXPECT_EQ(keychain.getData("empty"), Data());
  keychain.remove("token");
  keychain.remove("token");
  EXPECT_EQ(keychain.getData("token"), std::nullopt);
  EXPECT_EQ(Keychain("Other").getData("token"), toData("a-secret-to-look-for"));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(service.home())) {
    if (!entry.is_regular_file()) continue;
    EXPECT_THAT(test::contentOf(entry), Not(HasSubstr("a-secret-to-look-for")));
  }
}

TEST_F(KeychainTest, ALockedOrMissingKeyringFailsEveryCallAndLosesNothing) {
  keychain.set(toData("secret"), "token");
  service.lock();
  expectEveryCallToFail("a keyring item");
  service.stop();
  expectEveryCallToFail("The Secret Service is not available");
  service.restart();
  // Reading the old value shows that none of the failed calls to set and remove took effect later.
  EXPECT_EQ(keychain.getData("token"), toData("secret"));
}

}  // namespace
}  // namespace tavoro::platform
