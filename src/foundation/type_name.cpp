/*
 * Shortens a demangled C++ type name to its last part, for use in messages.
 */
#include "foundation/type_name.h"

#include <boost/core/demangle.hpp>

namespace tavoro::foundation {

std::string unqualifiedName(const std::type_info& type) {
  if (type == typeid(std::string)) return "String";
  const std::string name = boost::core::demangle(type.name());
  // The search runs back from the first '<', so scopes inside template arguments don't count:
  // "a::Box<b::C>" gives "Box<b::C>".
  const std::size_t scope = name.rfind("::", name.find('<'));
  return scope == std::string::npos ? name : name.substr(scope + 2);
}

}  // namespace tavoro::foundation
