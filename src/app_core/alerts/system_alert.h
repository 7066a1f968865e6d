#pragma once

#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "foundation/type_name.h"

namespace tavoro::app_core {

/// Where one is optional, a null handler is its absence.
using AlertHandler = std::function<void()>;

enum class PrimaryActionType { confirmative, destructive, secondary, cancel };

/// A button. Without a handler it only closes the alert.
struct AlertAction {
  std::string title;
  PrimaryActionType style;
  AlertHandler handler;
};

/// What the presenter shows, handed to it through `PushAlertKey`. An alert is shared by pointer, carries no
/// lock, and never calls its own handlers. Its texts are in the language of the moment it was made.
class SystemAlert {
 public:
  using Text = std::optional<std::string>;

  SystemAlert(const SystemAlert&) = delete;
  SystemAlert& operator=(const SystemAlert&) = delete;
  virtual ~SystemAlert() = default;

  /// An alert that overrides one of these works it out at every read, and setting it has no effect.
  virtual Text title() const { return title_; }
  virtual Text message() const { return message_; }
  void setTitle(Text title) { title_ = std::move(title); }
  void setMessage(Text message) { message_ = std::move(message); }

  virtual bool joinedTitleAndMessage() const { return false; }
  bool isError() const { return isError_; }

  /// The unqualified name of this object's own class, or of `Alert`.
  std::string className() const { return foundation::unqualifiedName(typeid(*this)); }
  template <class Alert>
  static std::string className() {
    return foundation::unqualifiedName(typeid(Alert));
  }

  /// In display order.
  std::vector<AlertAction> actions;

  /// For the presenter to call when the alert goes away without a button being pressed.
  AlertHandler dismiss;

 protected:
  /// All that most alerts have to say about themselves.
  struct Content {
    Text title;
    Text message;
    std::vector<AlertAction> actions;
    bool isError = true;
    AlertHandler dismiss;
  };

  explicit SystemAlert(Content content);

  void setIsError(bool isError) { isError_ = isError; }

  static AlertAction confirmative(std::string title, AlertHandler handler = nullptr);
  static AlertAction destructive(std::string title, AlertHandler handler);
  static AlertAction cancel(std::string title, AlertHandler handler = nullptr);

  /// "Continue" and "Cancel".
  static std::vector<AlertAction> continueOrCancel(AlertHandler confirmHandler,
                                                   AlertHandler cancelHandler = nullptr);

  /// Announces that the user's change of a setting is about to change the connection, then runs `handler`.
  static AlertHandler reconnecting(AlertHandler handler);

 private:
  Text title_;
  Text message_;
  bool isError_;
};

/// An alert with further text that the user can unfold.
class ExpandableSystemAlert : public SystemAlert {
 public:
  Text expandableInfo;
  Text footInfo;

 protected:
  using SystemAlert::SystemAlert;
};

}  // namespace tavoro::app_core
