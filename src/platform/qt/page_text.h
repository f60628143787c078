// The text of a window's page for screen readers, as Qt's accessibility
// interfaces take it: the page text that every host gathers
// (platform/page_text), in Qt's strings and rectangles, gathered only while
// an assistive technology listens.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <utility>

#include "platform/host.h"
#include "platform/page_text/page_text.h"
#include "platform/qt/font_table.h"

namespace platform::qt {

using platform::RunLook;

class PageText {
 public:
  using Change = platform::PageText::Change;
  using Move = platform::PageText::Move;
  using LookRange = platform::PageText::LookRange;

  // Whether runs are gathered. Gathering costs a paint some 7 % of its time,
  // so it is on only while an assistive technology listens; off, the page
  // has no text.
  void setGathering(bool on) { gathering_ = on; }
  bool gathering() const { return gathering_; }

  // A run as the host draws it: with the font and colours of `text`.
  void addRun(const TextDraw& text, const HostFontObject& font, QSize client);
  // Ends a paint of `painted` in a client area of the size `client`
  // (platform::PageText::present).
  Change present(const QRect& painted, QSize client, Move move = Move::OTHER);

  const QString& text() const { return text_; }
  // The text before the last present().
  const QString& previousText() const { return previousText_; }
  // Client coordinates of a character of text(); an empty rectangle for an
  // offset outside it.
  QRect characterRect(int offset) const;
  // The character whose box holds the point, or -1.
  int offsetAt(QPoint point) const { return page_.offsetAt(point.x(), point.y()); }
  LookRange lookAt(int offset) const { return page_.lookAt(offset); }

  // The caret and the selection (platform::PageText).
  int caret() const { return page_.caret(); }
  int previousCaret() const { return page_.previousCaret(); }
  int movedCaret() const { return page_.movedCaret(); }
  bool setCaret(int offset) { return page_.setCaret(offset); }
  std::optional<std::pair<int, int>> selection() const { return page_.selection(); }
  bool select(int start, int end) { return page_.select(start, end); }
  void clearSelection() { page_.clearSelection(); }

 private:
  bool gathering_ = false;
  platform::PageText page_;
  // The page's text as Qt's strings, made once per new text.
  QString text_;
  QString previousText_;
};

}  // namespace platform::qt
