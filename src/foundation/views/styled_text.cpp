/*
 * Builds styled text by giving each UTF-16 unit of the string a weight, then turning each run of
 * equal weights into one styled piece.
 */
#include "foundation/views/styled_text.h"

#include <algorithm>
#include <vector>

#include "platform/ui/drawing.h"

namespace tavoro::foundation {

platform::AttributedString attributedString(const QString& text, double size,
                                            const platform::DynamicColor& color,
                                            const QStringList& boldStrings, Qt::Alignment alignment) {
  using platform::FontWeight;
  std::vector<FontWeight> weights(text.size(), FontWeight::regular);
  for (const QString& bold : boldStrings) {
    // A string that isn't found is skipped, and an empty one marks nothing. Overlapping strings
    // simply mark the same units twice.
    if (const qsizetype start = text.indexOf(bold); start >= 0)
      std::fill_n(weights.begin() + start, bold.size(), FontWeight::bold);
  }

  platform::AttributedString result;
  // With "Plus" bold, "Get Plus now" yields the runs "Get ", "Plus" and " now". Empty text yields
  // no runs.
  for (auto start = weights.begin(); start != weights.end();) {
    const auto end =
        std::find_if(start, weights.end(), [start](FontWeight weight) { return weight != *start; });
    result += platform::AttributedString(
        text.mid(start - weights.begin(), end - start),
        {.foregroundColor = color, .font = platform::systemFont(size, *start), .alignment = alignment});
    start = end;
  }
  return result;
}

}  // namespace tavoro::foundation
