/*
 * Checks and splits URLs with GLib while keeping the text as it was given. The parts are filled in
 * by `parse` alone, so they agree with the text: adding query items edits the text and parses it
 * again instead of patching the parts.
 */
#include "platform/url/url.h"

#include <algorithm>

#include "platform/glib/handles.h"

namespace tavoro::platform {
namespace {

// `g_ascii_isgraph` already leaves out spaces, control characters and all bytes above 127, so text
// that isn't ASCII has to be percent-encoded beforehand.
bool isURLCharacter(char character) {
  return g_ascii_isgraph(character) && !std::string_view("\"<>\\^`{|}").contains(character);
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
  if (text.empty() || !std::ranges::all_of(text, isURLCharacter)) return std::nullopt;
  URL url;
  url.text_ = text;
  char* scheme = nullptr;
  char* host = nullptr;
  int port = -1;
  char* path = nullptr;
  char* query = nullptr;
  // Keeps escapes in the parts, so that a `%2F` inside a path segment isn't mistaken for a
  // separator.
  const auto asWritten = static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_NON_DNS);
  if (!g_uri_split(url.text_.c_str(), asWritten, &scheme, nullptr, &host, &port, &path, &query, nullptr,
                   nullptr))
    return std::nullopt;
  url.scheme_ = glib::takeString(scheme);
  url.host_ = glib::takeString(host);
  // GLib gives -1 when no port is written.
  if (port >= 0) url.port_ = port;
  url.path_ = glib::takeString(path);
  url.query_ = glib::takeString(query);
  return url;
}

std::string URL::absolutePath() const {
  // GLib refuses to decode an escaped NUL, which then stays as it is.
  char* decoded = g_uri_unescape_string(path_.c_str(), nullptr);
  return decoded != nullptr ? glib::takeString(decoded) : path_;
}

URL URL::appendingQueryItems(const std::vector<URLQueryItem>& items) const {
  // Leaves out `&`, `=`, `+` and `#`, which have a meaning of their own in a query: the name `a&b`
  // becomes `a%26b`.
  constexpr const char* plainInQuery = "!$'()*,/:?@";
  // Without a fragment `find` gives `npos`, which `min` turns into the length, so the tail added
  // at the end is empty.
  const std::size_t fragment = std::min(text_.find('#'), text_.size());
  std::string text = text_.substr(0, fragment);
  // `p` is continued with `?`, `p?x=1` with `&`, and `p?` with nothing, as its question mark is
  // already there.
  const char* separator = !text.contains('?') ? "?" : query_.empty() ? "" : "&";
  for (const auto& [name, value] : items) {
    text += separator + percentEncoded(name, plainInQuery);
    if (value) text += "=" + percentEncoded(*value, plainInQuery);
    separator = "&";
  }
  return parse(text + text_.substr(fragment)).value();
}

std::string percentEncoded(std::string_view text, const char* allowed) {
  // An empty view may have a null pointer as its data, which must not reach GLib.
  if (text.empty()) return {};
  return glib::takeString(
      g_uri_escape_bytes(reinterpret_cast<const guint8*>(text.data()), text.size(), allowed));
}

}  // namespace tavoro::platform
