#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include <libmnl/libmnl.h>

namespace tavoro::platform {

/// A short message to the kernel: a header of its family's own, then attributes.
class NetlinkRequest {
 public:
  template <class Header>
  NetlinkRequest(std::uint16_t type, std::uint16_t flags, const Header& header) {
    *mnl_nlmsg_put_header(buffer_.data()) = {NLMSG_HDRLEN, type,
                                             static_cast<std::uint16_t>(NLM_F_REQUEST | flags)};
    *static_cast<Header*>(mnl_nlmsg_put_extra_header(&message(), sizeof header)) = header;
  }

  template <class Value>
  NetlinkRequest& add(std::uint16_t type, const Value& value) {
    mnl_attr_put(&message(), type, sizeof value, &value);
    return *this;
  }

  /// Adds nothing and gives false when the attribute would not fit.
  bool addBytes(std::uint16_t type, std::span<const std::byte> value) {
    return mnl_attr_put_check(&message(), buffer_.size(), type, value.size(), value.data());
  }

  nlmsghdr& message() { return *reinterpret_cast<nlmsghdr*>(buffer_.data()); }
  std::span<const char> bytes() { return {buffer_.data(), message().nlmsg_len}; }

 private:
  alignas(nlmsghdr) std::array<char, 192> buffer_{};
};

/// The family's own header of a message from the kernel.
template <class Header>
const Header& headerOf(const nlmsghdr& message) {
  return *static_cast<const Header*>(mnl_nlmsg_get_payload(&message));
}

/// The attributes of one message, or those nested in one attribute, by type.
class NetlinkAttributes {
 public:
  NetlinkAttributes(const nlmsghdr& message, std::size_t headerSize);
  explicit NetlinkAttributes(const nlattr* nest);

  const nlattr* operator[](std::size_t type) const { return byType_[type]; }
  std::uint32_t number(std::size_t type, std::uint32_t absent = 0) const;
  std::string_view text(std::size_t type) const;
  std::span<const std::uint8_t> bytes(std::size_t type) const;

 private:
  static int store(const nlattr* attribute, void* self);

  std::array<const nlattr*, 32> byType_{};
};

}  // namespace tavoro::platform
