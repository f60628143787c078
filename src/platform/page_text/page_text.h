// The text of a window's page as it was last drawn, for screen readers: the
// runs that one paint drew, in the order it drew them, with the place of
// every character on the page and the look each run was drawn with. It is
// gathered while the page is drawn, so that what a reader is told is what
// the window shows. Every host that tells readers its pages gathers them
// here, whatever its toolkit: the characters come from the font room's code
// page and the places from the face metrics that the host drew with.
//
// A new line begins where a run is drawn at another top edge than the run
// before it; each line ends with "\n". Runs on one line follow each other
// directly, and where the page leaves room between two of them (a tab) the
// text holds one "\t" for that room. Runs that lie wholly outside the client
// area are not visible and are not part of the text. A byte without a
// printable character is told as U+FFFD, never as a control that would
// break the line.
//
// The page also keeps a caret and at most one selection, which are not
// drawn: a reader moves and reads them, and a new page puts the caret at
// the line that a reader should hear (see present()).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fonts/face_metrics.h"
#include "platform/host.h"

namespace platform {

// A rectangle of client pixels; right and bottom lie outside it.
struct TextBox {
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  std::int32_t right() const { return left + width; }
  std::int32_t bottom() const { return top + height; }
  bool empty() const { return width <= 0 || height <= 0; }
  bool intersects(const TextBox& other) const;
  bool contains(std::int32_t x, std::int32_t y) const;
  friend bool operator==(const TextBox&, const TextBox&) = default;
};

// What a run was drawn with, as its text attributes tell it.
struct RunLook {
  // The family of the face that draws it; empty if none does. The page
  // keeps one copy of each family that it is given and its runs' looks
  // view that copy, so that a run costs no string of its own.
  std::u16string_view family;
  int pixelSize = 0;  // the em, in pixels
  int weight = 0;     // as the logical font asked for it
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  COLORREF textColor = 0;
  // The colour behind the run, where the run filled it.
  std::optional<COLORREF> backColor;
  // 1 to 6 where the run is drawn in that heading level's look, 0 for any
  // other text (and on a host that is not told how headings look).
  int headingLevel = 0;
  friend bool operator==(const RunLook&, const RunLook&) = default;
};

class PageText {
 public:
  // How the page changed with a paint.
  enum class Change : std::uint8_t { NONE, PLACES, TEXT };
  // How the document moved since the page before: one line down (by the
  // Down key or the bar's lower arrow), or any other way or not at all.
  enum class Move : std::uint8_t { OTHER, LINE_DOWN };

  // A run as the host draws it: at the place of `text`, with the cell
  // height and the advances of `face`. `look` holds what the host knows of
  // the run's font (family, weight, slant, lines, heading level); its size
  // and colours are taken here from `face` and `text`, and its family need
  // only last the call.
  void addRun(const TextDraw& text, const FaceMetrics& face, RunLook look,
              ClientSize client);
  // Ends a paint of `painted` (client coordinates) in a client area of the
  // size `client`: the runs drawn since the last paint take the place of
  // those that the painted area held. A new text clears the selection and
  // puts the caret where a reader's eye goes: after a move one line down
  // whose old lines all moved up, at the start of the first line that came
  // into view at the bottom; otherwise at the start of the top line.
  Change present(const TextBox& painted, ClientSize client, Move move = Move::OTHER);

  const std::u16string& text() const { return text_; }
  // The text before the last present().
  const std::u16string& previousText() const { return previousText_; }
  // Client coordinates of a character of text(); an empty box for an
  // offset outside it.
  TextBox characterBox(int offset) const;
  // The character whose box holds the point, or -1.
  int offsetAt(std::int32_t x, std::int32_t y) const;

  // A run of text(): its characters [start, end), without the tab or line
  // end after it, and its look.
  struct RunSpan {
    int start = 0;
    int end = 0;
    const RunLook* look = nullptr;
  };
  const std::vector<RunSpan>& runs() const { return spans_; }
  // A line of text(): [start, end) without its "\n", and the heading level
  // of its first run, as a tagged page calls the line (0: body text).
  struct Line {
    int start = 0;
    int end = 0;
    int headingLevel = 0;
  };
  const std::vector<Line>& lines() const { return lines_; }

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
    TextBox cell;
    std::size_t first = 0;  // in the characters of its Runs
    std::size_t count = 0;
    RunLook look;
  };
  // Runs with their characters and advances end to end, so that a paint
  // reuses the room of the one before instead of allocating for each run.
  struct Runs {
    std::vector<Run> runs;
    std::u16string chars;
    std::vector<std::int32_t> advances;
    void clear();
    void append(const Runs& from, const Run& run);
  };
  void compose();
  int newCaret(Move move) const;
  std::u16string_view keptFamily(std::u16string_view family);

  Runs drawing_;
  Runs shown_;
  std::u16string text_;
  std::u16string previousText_;
  std::vector<TextBox> boxes_;
  std::vector<TextBox> previousBoxes_;
  // One for each run of shown_, in order.
  std::vector<RunSpan> spans_;
  std::vector<Line> lines_;
  std::vector<Line> previousLines_;
  int caret_ = 0;
  int previousCaret_ = 0;
  std::optional<std::pair<int, int>> selection_;
  // Every family a run was given, for as long as the page lives: a page
  // draws in a handful of faces. Each string has a place of its own, so
  // that the views stay valid while the list grows and when the page moves.
  std::vector<std::unique_ptr<const std::u16string>> families_;
  std::size_t lastFamily_ = 0;  // the one found last
};

}  // namespace platform
