#pragma once

#include <string>
#include <typeinfo>

namespace tavoro::foundation {

/// The type's name without its namespace; the standard text is "String".
std::string unqualifiedName(const std::type_info& type);

}  // namespace tavoro::foundation
