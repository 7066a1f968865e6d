#pragma once

#include <functional>
#include <utility>

namespace tavoro::foundation {

/// Lets a type that derives from it be configured inside an expression: `Panel().with([](Panel& panel)
/// {...})`.
template <class Self>
struct With {
  template <class Configure>
  Self& with(Configure configure) & {
    Self& self = static_cast<Self&>(*this);
    std::invoke(configure, self);
    return self;
  }

  template <class Configure>
  Self with(Configure configure) && {
    return std::move(with(std::move(configure)));
  }
};

}  // namespace tavoro::foundation
