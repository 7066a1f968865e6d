#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "app_core/clients/dependency_client.h"
#include "domain/vpn_link.h"
#include "platform/url/url.h"

namespace tavoro::app_core {

/// Opens links in the user's applications. A failure is logged, and the caller hears nothing of it.
class LinkOpener : public DependencyClient<LinkOpener> {
 public:
  explicit LinkOpener(std::function<void(const platform::URL&)> open) : open_(std::move(open)) {}

  void open(const platform::URL& url) const { open_(url); }
  void open(domain::VPNLink link) const;
  void open(std::string_view text) const;

  static LinkOpener builtInValue();
  static LinkOpener testValue() { return liveValue(); }

 private:
  std::function<void(const platform::URL&)> open_;
};

}  // namespace tavoro::app_core
