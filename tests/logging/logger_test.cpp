#include "logging/logger.h"

#include <gmock/gmock.h>

#include "support/captured_log.h"

namespace tavoro::logging {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;

constexpr Logger log("Test.logger");

TEST(Logger, PassesOnTheFormattedMessageItsLevelAndItsCallSite) {
  const test::CapturedLog captured;
  log.warning("{} of {}", 3, std::string("{four}"));
  const unsigned line = __LINE__ - 1;
  log.assertionFailure("goes on");

  const auto records = captured.waitFor(2);
  EXPECT_EQ(records[0].message, "3 of {four}");
  EXPECT_EQ(records[0].level, Level::warning);
  EXPECT_THAT(records[0].metadata, IsEmpty());
  EXPECT_EQ(records[0].source, "Test.logger");
  EXPECT_EQ(records[0].location.line(), line);
  EXPECT_THAT(records[0].location.file_name(), EndsWith("logger_test.cpp"));
  EXPECT_EQ(records[1].level, Level::critical);
}

TEST(Logger, TheCategoryAndEventReplaceTheCallersOwnOnlyWhenGiven) {
  const test::CapturedLog captured;
  const auto own = [] {
    return Metadata{{"category", "own"},
                    {"ports", MetadataValue::dictionary({{"tcp", MetadataValue::array({80, 443})}})}};
  };
  log.info({.event = Event::newCertificate, .metadata = own}, "");
  log.info({.category = Category::keychain, .metadata = own}, "");

  const auto records = captured.waitFor(2);
  EXPECT_EQ(records[0].metadata,
            (TextMetadata{{"category", "own"}, {"event", "new_cert"}, {"ports", "[tcp: [80, 443]]"}}));
  EXPECT_EQ(records[1].metadata.at("category"), "secure_store");
}

TEST(Logger, DoesNoWorkForAnEntryBelowItsOwnLevelOrItsHandlers) {
  const test::CapturedLog captured(Level::info);
  const Logger::Details expensive{.metadata = [] {
    ADD_FAILURE() << "asked for metadata";
    return Metadata();
  }};
  log.debug(expensive, "below the handler");
  Logger("Quiet", Level::error).warning(expensive, "below the logger");
  log.info("kept");
  EXPECT_THAT(captured.messages(), ElementsAre("kept"));
}

TEST(Vocabulary, OnlyAnExactRawValueNamesAWord) {
  EXPECT_EQ(fromRawValue<Category>("conn"), Category::connection);
  EXPECT_EQ(fromRawValue<Event>("max_sessions_reached"), Event::maxSessionsReached);
  EXPECT_EQ(fromRawValue<Category>("keychain"), std::nullopt);
  EXPECT_EQ(fromRawValue<Category>("CONN"), std::nullopt);
}

}  // namespace
}  // namespace tavoro::logging
