#include "platform/host/hardware.h"

#include <algorithm>
#include <set>
#include <sstream>

#include <sys/utsname.h>

#include "platform/dependencies/dependencies.h"
#include "platform/files/files.h"

namespace tavoro::platform {
namespace {

namespace fs = std::filesystem;

std::string firstLineOf(const fs::path& file) {
  const std::string text = readFile(file).value_or("");
  return text.substr(0, text.find_first_of(std::string_view("\n\0", 2)));
}

Data parseAddress(std::string text) {
  std::ranges::replace(text, ':', ' ');
  std::istringstream numbers(text);
  Data bytes;
  for (unsigned byte = 0; numbers >> std::hex >> byte;) bytes.push_back(byte);
  return bytes;
}

}  // namespace

std::string hardwareModelName() {
  for (const char* source : {"class/dmi/id/product_name", "firmware/devicetree/base/model"}) {
    std::string name = firstLineOf(dependency<SysfsRootKey>() / source);
    if (!name.empty() && std::ranges::all_of(name, [](unsigned char c) { return c < 0x80; })) return name;
  }
  utsname system{};
  ::uname(&system);
  return system.machine;
}

std::optional<Data> primaryHardwareAddress() {
  std::set<std::pair<bool, fs::path>> interfaces;
  std::error_code ignored;
  for (const fs::path& interface :
       fs::directory_iterator(dependency<SysfsRootKey>() / "class/net", ignored)) {
    // Only a physical interface has a device.
    if (!fs::exists(interface / "device", ignored)) continue;
    interfaces.emplace(fs::read_symlink(interface / "device/subsystem", ignored).filename() == "usb",
                       interface);
  }
  for (const auto& [isOnUSB, interface] : interfaces) {
    if (Data address = parseAddress(firstLineOf(interface / "address")); !address.empty()) return address;
  }
  return std::nullopt;
}

}  // namespace tavoro::platform
