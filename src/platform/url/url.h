#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavoro::platform {

struct URLQueryItem {
  std::string name;
  std::optional<std::string> value;
};

/// A URL of any scheme, or a relative reference, exactly as it was written.
class URL {
 public:
  /// Nothing for an empty text, for bad syntax, and for a character that would have to be escaped.
  static std::optional<URL> parse(std::string_view text);

  const std::string& absoluteString() const { return text_; }

  // The parts, still percent-encoded; empty when missing.
  /// In lower case.
  const std::string& scheme() const { return scheme_; }
  /// Without the brackets of an IPv6 address.
  const std::string& host() const { return host_; }
  std::optional<int> port() const { return port_; }
  const std::string& path() const { return path_; }
  const std::string& query() const { return query_; }

  /// The path, percent-decoded.
  std::string absolutePath() const;

  /// With the items, percent-encoded, after the query that it has.
  URL appendingQueryItems(const std::vector<URLQueryItem>& items) const;

  bool operator==(const URL& other) const { return text_ == other.text_; }

 private:
  URL() = default;

  std::string text_;
  std::string scheme_;
  std::string host_;
  std::optional<int> port_;
  std::string path_;
  std::string query_;
};

/// Escapes every byte but letters, digits, "-._~" and the reserved characters in `allowed`.
std::string percentEncoded(std::string_view text, const char* allowed = "");

}  // namespace tavoro::platform
