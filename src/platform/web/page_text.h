// The text of a window's page as it was last drawn, for screen readers: the
// runs that one paint drew, in the order it drew them, with the place of
// every character on the page. It is gathered while the page is drawn, so
// that what a reader is told is what the window shows.
//
// A new line begins where a run is drawn at another top edge than the run
// before it; each line ends with "\n". Runs on one line follow each other
// directly, and where the page leaves room between two of them (a tab) the
// text holds one "\t" for that room. Runs that lie wholly outside the client
// area are not visible and are not part of the text. A byte without a
// printable character is told as U+FFFD, never as a control that would
// break the line.
//
// Written with no toolkit at all (the character set and the advances come
// from the font room), so that every host that draws pages can gather its
// text through here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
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

class PageText {
 public:
  // How the page changed with a paint.
  enum class Change : std::uint8_t { NONE, PLACES, TEXT };

  // A run drawn at (x, y) with the face's cell height and advances.
  void addRun(std::int32_t x, std::int32_t y, std::span<const std::uint8_t> bytes,
              const FaceMetrics& face, ClientSize client);
  // Ends a paint of `painted` (client coordinates) in a client area of the
  // size `client`: the runs drawn since the last paint take the place of
  // those that the painted area held.
  Change present(const TextBox& painted, ClientSize client);

  const std::u16string& text() const { return text_; }
  // The text before the last present().
  const std::u16string& previousText() const { return previousText_; }
  // Client coordinates of a character of text(); an empty box for an
  // offset outside it.
  TextBox characterBox(std::size_t offset) const;
  // The character whose box holds the point, or -1.
  std::int64_t offsetAt(std::int32_t x, std::int32_t y) const;

 private:
  struct Run {
    TextBox cell;
    std::size_t first = 0;  // in the characters of its Runs
    std::size_t count = 0;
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

  Runs drawing_;
  Runs shown_;
  std::u16string text_;
  std::u16string previousText_;
  std::vector<TextBox> boxes_;
  std::vector<TextBox> previousBoxes_;
};

}  // namespace platform
