#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavoro::foundation {

/// The first `limit` characters of `text` as the user sees them, each a view into it.
std::vector<std::string_view> characters(std::string_view text, std::size_t limit = std::string_view::npos);

/// With U+FFFD for bytes that are not UTF-8.
std::u32string scalars(std::string_view text);

// The same in every language.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

}  // namespace tavoro::foundation
