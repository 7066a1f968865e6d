#include "platform/ui/attributed_string.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <iterator>

#include "platform/ui/drawing.h"

namespace tavoro::platform {
namespace {

QTextCharFormat characterFormat(const TextAttributes& attributes) {
  QTextCharFormat format;
  if (attributes.foregroundColor) format.setForeground(toQColor(*attributes.foregroundColor));
  if (attributes.backgroundColor) format.setBackground(toQColor(*attributes.backgroundColor));
  if (attributes.font) format.setFont(*attributes.font);
  return format;
}

/// Qt has this setting only for a whole document.
void setWrapMode(QTextDocument& document, QTextOption::WrapMode mode) {
  QTextOption option = document.defaultTextOption();
  option.setWrapMode(mode);
  document.setDefaultTextOption(option);
}

void beginParagraph(QTextCursor& cursor, const TextAttributes& attributes) {
  QTextBlockFormat format;
  if (attributes.alignment) format.setAlignment(*attributes.alignment);
  format.setNonBreakableLines(attributes.lineBreakMode == LineBreakMode::byClipping);
  cursor.setBlockFormat(format);
  if (attributes.lineBreakMode == LineBreakMode::byCharWrapping)
    setWrapMode(*cursor.document(), QTextOption::WrapAnywhere);
}

void insertAttachment(QTextCursor& cursor, const TextAttachment& attachment) {
  if (attachment.image.isEmpty()) return;
  QTextImageFormat format;
  format.setName(QString("attachment:%1").arg(cursor.position()));
  format.setWidth(attachment.image.size().width);
  format.setHeight(attachment.image.size().height);
  if (attachment.bounds && attachment.bounds->y < 0)
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
  cursor.document()->addResource(QTextDocument::ImageResource, QUrl(format.name()),
                                 attachment.image.bitmap());
  cursor.insertImage(format);
}

}  // namespace

AttributedString::AttributedString(QString text, TextAttributes attributes) {
  if (!text.isEmpty()) runs_.push_back({std::move(text), std::move(attributes)});
}

AttributedString::AttributedString(TextAttachment attachment)
    : runs_{{QChar(QChar::ObjectReplacementCharacter), {}, std::move(attachment)}} {}

QString AttributedString::string() const {
  QString text;
  for (const Run& run : runs_) text += run.text;
  return text;
}

AttributedString& AttributedString::operator+=(AttributedString other) {
  std::ranges::move(other.runs_, std::back_inserter(runs_));
  return *this;
}

void AttributedString::writeTo(QTextDocument& document) const {
  document.clear();
  setWrapMode(document, QTextOption::WrapAtWordBoundaryOrAnywhere);
  QTextCursor cursor(&document);
  for (const Run& run : runs_) {
    for (bool isFirst = true; const QString& line : run.text.split('\n')) {
      if (!std::exchange(isFirst, false)) cursor.insertBlock();
      if (cursor.atBlockStart()) beginParagraph(cursor, run.attributes);
      if (run.attachment) {
        insertAttachment(cursor, *run.attachment);
      } else {
        cursor.insertText(line, characterFormat(run.attributes));
      }
    }
  }
}

}  // namespace tavoro::platform
