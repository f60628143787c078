// The text of a window's page as it was last drawn, for screen readers: the
// runs that one paint drew, in the order it drew them, with the place of
// every character on the page and the look each run was drawn with. It is
// gathered while the page is drawn, so that what a reader is told is what
// the window shows.
//
// A new line begins where a run is drawn at another top edge than the run
// before it; each line ends with "\n". Runs on one line follow each other
// directly, and where the page leaves room between two of them (a tab) the
// text holds one "\t" for that room. Runs that lie wholly outside the client
// area are not visible and are not part of the text.
//
// The page also keeps a caret and at most one selection, which are not
// drawn: a reader moves and reads them, and a new page puts the caret at
// the line that a reader should hear (see present()).
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "platform/qt/font_table.h"

namespace platform::qt {

// What a run was drawn with, as its text attributes tell it.
struct RunLook {
  QString family;     // the family of the face that draws it; empty if none does
  int pixelSize = 0;  // the em, in pixels
  int weight = 0;     // as the logical font asked for it
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  COLORREF textColor = 0;
  // The colour behind the run, where the run filled it.
  std::optional<COLORREF> backColor;
  friend bool operator==(const RunLook&, const RunLook&) = default;
};

class PageText {
 public:
  // How the page changed with a paint.
  enum class Change : std::uint8_t { NONE, PLACES, TEXT };
  // How the document moved since the page before: one line down (by the
  // Down key or the bar's lower arrow), or any other way or not at all.
  enum class Move : std::uint8_t { OTHER, LINE_DOWN };

  // Whether runs are gathered. Gathering costs a paint some 7 % of its time,
  // so it is on only while an assistive technology listens; off, the page
  // has no text.
  void setGathering(bool on) { gathering_ = on; }
  bool gathering() const { return gathering_; }

  // A run as the host draws it: with the font and colours of `text`.
  void addRun(const TextDraw& text, const HostFontObject& font, QSize client);
  // Ends a paint of `painted` (client coordinates) in a client area of the
  // size `client`: the runs drawn since the last paint take the place of
  // those that the painted area held. A new text clears the selection and
  // puts the caret where a reader's eye goes: after a move one line down
  // whose old lines all moved up, at the start of the first line that came
  // into view at the bottom; otherwise at the start of the top line.
  Change present(const QRect& painted, QSize client, Move move = Move::OTHER);

  const QString& text() const { return text_; }
  // The text before the last present().
  const QString& previousText() const { return previousText_; }
  // Client coordinates of a character of text(); an empty rectangle for an
  // offset outside it.
  QRect characterRect(int offset) const;
  // The character whose box holds the point, or -1.
  int offsetAt(QPoint point) const;

  // The look of the character at `offset` and the offsets [start, end) of
  // the characters around it that share it; nothing outside the text. A tab
  // or line end takes the look of the run before it.
  struct LookRange {
    const RunLook* look = nullptr;
    int start = 0;
    int end = 0;
  };
  LookRange lookAt(int offset) const;

  // The caret, 0 to the text's length; and where it was before the last
  // present().
  int caret() const { return caret_; }
  int previousCaret() const { return previousCaret_; }
  // The offset to tell a reader that the caret moved to with a new text:
  // after the text, where inserting it leaves the caret, or just before
  // that when it is where the caret was before, since a reader such as Orca
  // presents no move to an offset it has presented already; -1 when no
  // other offset exists (an empty text after a caret at 0).
  int movedCaret() const;
  // False, and nothing changes, for an offset outside 0 to the length.
  bool setCaret(int offset);
  // The selection as [start, end), start < end; none when nothing is
  // selected.
  std::optional<std::pair<int, int>> selection() const { return selection_; }
  // Selects [start, end) in either order; false for an empty range or one
  // outside the text. The caret goes to the range's end.
  bool select(int start, int end);
  void clearSelection() { selection_.reset(); }

 private:
  struct Run {
    QRect cell;
    qsizetype first = 0;  // in the characters of its Runs
    qsizetype count = 0;
    RunLook look;
  };
  // Runs with their characters and advances end to end, so that a paint
  // reuses the room of the one before instead of allocating for each run.
  struct Runs {
    std::vector<Run> runs;
    QString chars;
    std::vector<int> advances;
    void clear();
    void append(const Runs& from, const Run& run);
  };
  // One line of text(): [start, end) without its "\n".
  struct Line {
    int start = 0;
    int end = 0;
  };
  void compose();
  int newCaret(Move move) const;

  bool gathering_ = false;
  Runs drawing_;
  Runs shown_;
  QString text_;
  QString previousText_;
  std::vector<QRect> boxes_;
  std::vector<QRect> previousBoxes_;
  // Where each run of shown_ starts in text_.
  std::vector<int> runStarts_;
  std::vector<Line> lines_;
  std::vector<Line> previousLines_;
  int caret_ = 0;
  int previousCaret_ = 0;
  std::optional<std::pair<int, int>> selection_;
};

}  // namespace platform::qt
