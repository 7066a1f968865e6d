/*
 * Switches the kernel's `src_valid_mark` on and off for interfaces, with a file of names as its
 * only memory. A name reaches the file before the setting changes, so restoring needs nothing from
 * the process that made the change. Restoring writes 0 for the noted names first and removes the
 * file afterwards.
 */
#include "platform/interception/source_marks.h"

#include <algorithm>
#include <filesystem>
#include <ranges>
#include <string_view>

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include "platform/dependencies/dependencies.h"
#include "platform/files/files.h"
#include "platform/xpc/service_address.h"

namespace tavoro::platform {
namespace {

std::filesystem::path notesFile() {
  return dependency<XPCServiceFolderKey>() / "src_valid_mark";
}

std::filesystem::path settingOf(const std::string& interface) {
  return std::filesystem::path("/proc/sys/net/ipv4/conf") / interface / "src_valid_mark";
}

std::vector<std::string> notedInterfaces() {
  std::vector<std::string> interfaces;
  // A file that gives nothing counts as empty. The text "tun0\n" splits into "tun0" and an empty
  // piece, which the check below discards.
  for (const auto line : std::views::split(readFile(notesFile()).value_or(""), '\n')) {
    std::string interface(line.begin(), line.end());
    // Never a path outside the kernel's settings.
    if (!interface.empty() && isPlainFileName(interface)) interfaces.push_back(std::move(interface));
  }
  return interfaces;
}

bool set(const std::string& interface, std::string_view value) {
  const FileDescriptor descriptor(::open(settingOf(interface).c_str(), O_WRONLY | O_CLOEXEC));
  return descriptor && ::write(descriptor.get(), value.data(), value.size()) == std::ssize(value);
}

}  // namespace

void validateSourceMarks(const std::vector<std::string>& interfaces) {
  std::vector<std::string> noted = notedInterfaces();
  for (const std::string& interface : interfaces) {
    // Only a setting that reads exactly 0 is touched. One already on is not noted either, so
    // restoring won't switch off what was on before.
    if (!isPlainFileName(interface) || readFile(settingOf(interface)).value_or("") != "0\n") continue;
    // A noted interface can read 0 again, for example once recreated; it is then set without
    // rewriting the file.
    if (std::ranges::find(noted, interface) == noted.end()) {
      noted.push_back(interface);
      try {
        writeFileAtomically(notesFile(), fmt::format("{}\n", fmt::join(noted, "\n")));
      } catch (const Error&) {
        return;  // What is not noted is not changed.
      }
    }
    set(interface, "1");
  }
}

void restoreSourceMarks() {
  // An interface that has gone took its setting with it.
  for (const std::string& interface : notedInterfaces()) set(interface, "0");
  std::error_code ignored;
  std::filesystem::remove(notesFile(), ignored);
  removeAbandonedWrites(notesFile());
}

}  // namespace tavoro::platform
