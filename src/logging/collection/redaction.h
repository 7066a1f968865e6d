#pragma once

#include <string>

// Removes personal data from a log's text, which may hold any bytes, in linear time.
namespace tavoro::logging {

/// Replaces the user's login name with "<redacted>".
std::string redactingUsername(std::string text);

/// 192.168.1.20 becomes 192.168.*.*, and so does a version number of four parts.
std::string maskIPv4(std::string text);

/// Replaces every run of lower-case hexadecimal digits and colons with "ip:v6:removed": also clock times and
/// hardware addresses.
std::string maskIPv6(std::string text);

std::string maskIPs(std::string text);

}  // namespace tavoro::logging
