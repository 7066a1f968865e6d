/*
 * Sorts a message's attributes by type in one pass, so that each getter is a plain lookup with a
 * fallback for an absent one. Only pointers are kept, so the message must outlive this object and
 * the views it gives.
 */
#include "platform/netlink/message.h"

namespace tavoro::platform {

NetlinkAttributes::NetlinkAttributes(const nlmsghdr& message, std::size_t headerSize) {
  mnl_attr_parse(&message, headerSize, store, this);
}

NetlinkAttributes::NetlinkAttributes(const nlattr* nest) {
  if (nest != nullptr) mnl_attr_parse_nested(nest, store, this);
}

std::uint32_t NetlinkAttributes::number(std::size_t type, std::uint32_t absent) const {
  return byType_[type] != nullptr ? mnl_attr_get_u32(byType_[type]) : absent;
}

std::string_view NetlinkAttributes::text(std::size_t type) const {
  return byType_[type] != nullptr ? mnl_attr_get_str(byType_[type]) : "";
}

std::span<const std::uint8_t> NetlinkAttributes::bytes(std::size_t type) const {
  const nlattr* attribute = byType_[type];
  if (attribute == nullptr) return {};
  return {static_cast<const std::uint8_t*>(mnl_attr_get_payload(attribute)),
          mnl_attr_get_payload_len(attribute)};
}

int NetlinkAttributes::store(const nlattr* attribute, void* self) {
  auto& byType = static_cast<NetlinkAttributes*>(self)->byType_;
  // Types of 32 and above are skipped, as the table has no place for them. Of two attributes of
  // one type, the later wins.
  if (const std::size_t type = mnl_attr_get_type(attribute); type < byType.size()) byType[type] = attribute;
  return MNL_CB_OK;
}

}  // namespace tavoro::platform
