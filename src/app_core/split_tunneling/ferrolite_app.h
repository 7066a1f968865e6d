#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "domain/hashable.h"

namespace tavoro::app_core {

/// An application as split tunnelling sees it. Only its identifier counts for equality and hashing.
struct FerroliteApp {
  /// The resolved path of its executable, as the extension learns it of a flow.
  std::string bundleIdentifier;
  std::string title;

  /// The application that a desktop entry starts. Nothing for one that can't be selected, like the client
  /// itself.
  static std::optional<FerroliteApp> fromDesktopEntry(const std::filesystem::path& url);

  const std::string& id() const { return bundleIdentifier; }

  /// A name in the icon theme or the path of an image; the generic icon when it is not installed. Blocks.
  std::string icon() const;

  bool operator==(const FerroliteApp& other) const { return id() == other.id(); }
  std::size_t hashValue() const { return std::hash<std::string>()(id()); }

  static void codingFields(auto& self, auto& field) {
    field("bundleIdentifier", self.bundleIdentifier);
    field("title", self.title);
  }
};

}  // namespace tavoro::app_core
