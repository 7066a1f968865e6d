#pragma once

#include <list>
#include <memory>

#include "platform/runtime/event.h"

namespace tavoro::api {

/// Something that one call holds at a time while others wait: the credential section, a verification screen.
/// A call that holds one gate may come to need another, or the same again, so a wait that could never end is
/// refused. Gates that share visitors are used on one queue.
class Gate {
 public:
  /// A call, together with every request that it gives rise to.
  class Visitor {
    friend Gate;
    const Gate* awaited_ = nullptr;
  };

  struct Leave {
    void operator()(Gate* gate) const { gate->leave(); }
  };

  /// Holds the gate until it is reset or dropped. Null when entry was refused.
  using Pass = std::unique_ptr<Gate, Leave>;

  /// Enters when nobody holds the gate.
  Pass tryEnter(Visitor& visitor);

  /// Enters after those who asked before, unless that would deadlock.
  Task<Pass> enter(Visitor& visitor);

 private:
  struct Waiter {
    Visitor& visitor;
    platform::Event admitted;
  };

  bool isHeldUpBy(const Visitor& visitor) const;
  void leave();

  const Visitor* holder_ = nullptr;
  std::list<Waiter*> waiters_;
};

}  // namespace tavoro::api
