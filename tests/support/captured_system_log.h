#pragma once

#include <memory>
#include <string>
#include <tuple>

#include "platform/dependencies/dependencies.h"
#include "platform/system_log/system_log.h"
#include "support/waiting.h"

namespace tavoro::test {

/// The subsystem, the category, the type and the text.
using SystemLogRecord = std::tuple<std::string, std::string, platform::SystemLogType, std::string>;

/// For its lifetime, takes the place of the system log on this thread and in what it starts.
class CapturedSystemLog : public Recorder<SystemLogRecord> {
  struct Fake final : platform::SystemLog {
    explicit Fake(Recorder<SystemLogRecord> recorder) : record(std::move(recorder)) {}

    bool isEnabled(platform::SystemLogType /*type*/) const override { return true; }
    void write(const platform::SystemLogMessage& message) override {
      record(SystemLogRecord(message.subsystem, message.category, message.type, message.text));
    }
    void flush() override {}
    void holdStandardError(bool /*isHeld*/) override {}

    Recorder<SystemLogRecord> record;
  };

  const platform::DependencyScope scope_ =
      platform::overrideDependency<platform::SystemLogKey>(std::make_shared<Fake>(*this));
};

}  // namespace tavoro::test
