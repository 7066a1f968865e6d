#pragma once

#include <QFont>
#include <QString>
#include <optional>
#include <vector>

#include "platform/ui/image.h"

class QTextDocument;

namespace tavoro::platform {

enum class LineBreakMode { byWordWrapping, byCharWrapping, byClipping };

struct TextAttributes {
  std::optional<DynamicColor> foregroundColor;
  std::optional<QFont> font;
  std::optional<DynamicColor> backgroundColor;
  // A paragraph takes these two from its first character.
  std::optional<LineBreakMode> lineBreakMode;
  std::optional<Qt::Alignment> alignment;

  bool operator==(const TextAttributes&) const = default;
};

/// An image in the place of a character.
struct TextAttachment {
  Image image;
  /// From the baseline, upwards. An image that reaches below it is centred on the text.
  std::optional<Rect> bounds;
};

/// Styled text as a value. Its text is never read as markup.
class AttributedString {
 public:
  struct Run {
    QString text;
    TextAttributes attributes;
    std::optional<TextAttachment> attachment;
  };

  AttributedString() = default;
  explicit AttributedString(QString text, TextAttributes attributes = {});
  explicit AttributedString(TextAttachment attachment);

  /// None of them is empty.
  const std::vector<Run>& runs() const { return runs_; }
  QString string() const;

  AttributedString& operator+=(AttributedString other);
  friend AttributedString operator+(AttributedString first, AttributedString second) {
    first += std::move(second);
    return first;
  }

  /// Replaces what `document` holds, for the current drawing appearance. A text widget or a painter shows it.
  void writeTo(QTextDocument& document) const;

 private:
  std::vector<Run> runs_;
};

}  // namespace tavoro::platform
