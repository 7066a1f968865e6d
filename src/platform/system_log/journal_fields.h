#pragma once

#include <string_view>

namespace tavoro::platform {

// How a message is filed in the journal: `journalctl TAVORO_SUBSYSTEM=TAVORO-APP TAVORO_CATEGORY=ipc`.
inline constexpr std::string_view journalSubsystemField = "TAVORO_SUBSYSTEM";
inline constexpr std::string_view journalCategoryField = "TAVORO_CATEGORY";

}  // namespace tavoro::platform
