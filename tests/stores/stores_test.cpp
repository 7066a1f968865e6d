/*
 * Checks the typed JSON storage and the keychain of credentials, the latter against a secret
 * service that the test can stop. Two keychains share that service, which shows what each
 * remembers itself and what it has to fetch.
 */
#include <gmock/gmock.h>

#include "platform/dependencies/dependencies.h"
#include "stores/auth_keychain.h"
#include "stores/storage.h"
#include "support/captured_log.h"
#include "support/secret_service.h"

namespace tavoro::stores {
namespace {

TEST(Storage, KeepsJSONAndThrowsWhatDoesNotDecodeOrEncode) {
  const test::CapturedLog log(logging::Level::warning);
  for (const std::shared_ptr<Storage>& storage : {StorageKey::liveValue(), StorageKey::testValue()}) {
    storage->set(std::vector{1, 2}, "key");
    EXPECT_EQ(storage->data("key"), platform::toData("[1,2]"));
    EXPECT_THROW(storage->get<std::string>("key"), Error);
    EXPECT_THROW(storage->set(std::numeric_limits<double>::infinity(), "key"), Error);
    // The failed read and the failed write above must both leave the stored value as it was.
    EXPECT_EQ(storage->get<std::vector<int>>("key"), (std::vector{1, 2}));
    storage->set(std::optional<int>(), "key");
    EXPECT_EQ(storage->get<int>("key"), std::nullopt);
  }
  // Two failures in each of the two storages, each logged once.
  EXPECT_EQ(log.messages().size(), 4);
}

TEST(AuthKeychain, KnowsTheUserOfTheCredentialsLastFetchedOrStored) {
  test::SecretService service;
  const AuthCredentials credentials{"Ada", "id-1", "session", "access", "refresh"};
  AuthKeychain first;
  first.store(credentials);
  EXPECT_EQ(first.username(), "Ada");

  AuthKeychain second;
  EXPECT_EQ(second.userId(), std::nullopt);
  EXPECT_EQ(second.fetch(), credentials);
  EXPECT_EQ(second.userId(), "id-1");
  second.clear();
  EXPECT_EQ(second.username(), std::nullopt);
  // `second` has cleared the shared entry; finding nothing here also makes `first` forget its
  // user.
  EXPECT_EQ(first.fetch(), std::nullopt);
  EXPECT_EQ(first.userId(), std::nullopt);

  service.stop();
  EXPECT_THROW(first.store(credentials), Error);
  EXPECT_EQ(first.userId(), std::nullopt);
}

}  // namespace
}  // namespace tavoro::stores
