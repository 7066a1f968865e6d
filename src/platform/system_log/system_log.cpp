#include "platform/system_log/system_log.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>

#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>
#include <unistd.h>

#include "platform/dependencies/dependencies.h"
#include "platform/system_log/journal_fields.h"
#include "platform/system_log/log_spool.h"

namespace tavoro::platform {
namespace {

using Records = std::span<const std::string_view>;

struct TypeNames {
  std::string_view journalPriority;
  std::string_view label;
};

constexpr std::array<TypeNames, 5> typeNames{
    {{"5", "notice"}, {"7", "debug"}, {"6", "info"}, {"3", "error"}, {"2", "fault"}}};

/// A record is its journal fields, one a line. The last is the message, which may hold more line breaks.
void writeToJournal(Records records) {
  for (std::string_view rest : records) {
    std::array<iovec, 4> fields{};
    for (iovec& field : fields) {
      const std::string_view text = &field == &fields.back() ? rest : rest.substr(0, rest.find('\n'));
      field = {const_cast<char*>(text.data()), text.size()};
      rest.remove_prefix(std::min(text.size() + 1, rest.size()));
    }
    ::sd_journal_sendv(fields.data(), fields.size());
  }
}

/// Goes round stdio, whose lock a stuck pipe would otherwise keep from the rest of the program.
void writeToStandardError(Records records) {
  std::string_view rest(records.front().begin(), records.back().end());
  while (!rest.empty()) {
    const ssize_t count = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (count < 0 && errno != EINTR) return;
    if (count > 0) rest.remove_prefix(count);
  }
}

class LiveSystemLog final : public SystemLog {
 public:
  bool isEnabled(SystemLogType type) const override { return keepsDebug_ || type != SystemLogType::debug; }

  void write(const SystemLogMessage& message) override {
    const auto& [subsystem, category, type, text] = message;
    if (!isEnabled(type)) return;
    const TypeNames& names = typeNames[std::to_underlying(type)];
    const bool isExpendable = type < SystemLogType::error;
    if (hasJournal_) {
      spool_->append({"PRIORITY=", names.journalPriority, "\n", journalSubsystemField, "=", subsystem, "\n",
                      journalCategoryField, "=", category, "\nMESSAGE=", text},
                     isExpendable);
    } else {
      spool_->append({names.label, " [", subsystem, category.empty() ? "" : ":", category, "] ", text, "\n"},
                     isExpendable);
    }
  }

  void flush() override { spool_->flush(); }

  void holdStandardError(bool isHeld) override {
    if (!hasJournal_ && !keepsDebug_) spool_->setHeld(isHeld);
  }

 private:
  const bool keepsDebug_ = std::getenv("TAVORO_LOG_DEBUG") != nullptr;
  const bool hasJournal_ = ::access("/run/systemd/journal/socket", W_OK) == 0;
  const std::shared_ptr<LogSpool> spool_ = std::make_shared<LogSpool>(
      DispatchQueue::background("SystemLog"), hasJournal_ ? writeToJournal : writeToStandardError);
};

}  // namespace

SystemLogKey::Value SystemLogKey::liveValue() {
  return std::make_shared<LiveSystemLog>();
}

void writeSystemLog(const SystemLogMessage& message) {
  dependency<SystemLogKey>()->write(message);
}

}  // namespace tavoro::platform
