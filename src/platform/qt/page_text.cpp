#include "platform/qt/page_text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/qt/realised_face.h"

namespace platform::qt {

namespace {

// Qt's sizes of a client area, which the core keeps in 16 bits.
ClientSize clientOf(QSize size) {
  const auto side = [](int pixels) {
    return static_cast<std::int16_t>(std::clamp(pixels, 0, 32767));
  };
  return ClientSize{side(size.width()), side(size.height())};
}

}  // namespace

void PageText::addRun(const TextDraw& text, const HostFontObject& font, QSize client) {
  if (!gathering_ || !font.face) return;
  const RealisedFace& face = *font.face;
  RunLook look;
  const QStringView family(face.family());
  look.family =
      std::u16string_view(family.utf16(), static_cast<std::size_t>(family.size()));
  look.weight = face.weight();
  look.italic = face.italic();
  look.underline = font.underline;
  look.strikeOut = font.strikeOut;
  page_.addRun(text, face.metrics(), std::move(look), clientOf(client));
}

PageText::Change PageText::present(const QRect& painted, QSize client, Move move) {
  const Change change =
      page_.present(TextBox{painted.x(), painted.y(), painted.width(), painted.height()},
                    clientOf(client), move);
  if (change == Change::TEXT) {
    std::swap(previousText_, text_);
    text_ = QString::fromStdU16String(page_.text());
  } else {
    previousText_ = text_;
  }
  return change;
}

QRect PageText::characterRect(int offset) const {
  // Outside the text the box is empty at 0,0, which is Qt's null rectangle.
  const TextBox box = page_.characterBox(offset);
  return QRect(box.left, box.top, box.width, box.height);
}

}  // namespace platform::qt
