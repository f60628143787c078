// The text of a window's page as it was last drawn, for screen readers: the
// runs that one paint drew, in the order it drew them, with the place of
// every character on the page. It is gathered while the page is drawn, so
// that what a reader is told is what the window shows.
//
// A new line begins where a run is drawn at another top edge than the run
// before it; each line ends with "\n". Runs on one line follow each other
// directly, and where the page leaves room between two of them (a tab) the
// text holds one "\t" for that room. Runs that lie wholly outside the client
// area are not visible and are not part of the text.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace platform::qt {

class RealisedFace;

class PageText {
 public:
  // How the page changed with a paint.
  enum class Change : std::uint8_t { NONE, PLACES, TEXT };

  // Whether runs are gathered. Gathering costs a paint some 7 % of its time,
  // so it is on only while an assistive technology listens; off, the page
  // has no text.
  void setGathering(bool on) { gathering_ = on; }
  bool gathering() const { return gathering_; }

  // A run drawn at (x, y) with the face's cell height and advances.
  void addRun(int x, int y, std::span<const std::uint8_t> bytes, const RealisedFace& face,
              QSize client);
  // Ends a paint of `painted` (client coordinates) in a client area of the
  // size `client`: the runs drawn since the last paint take the place of
  // those that the painted area held.
  Change present(const QRect& painted, QSize client);

  const QString& text() const { return text_; }
  // The text before the last present().
  const QString& previousText() const { return previousText_; }
  // Client coordinates of a character of text(); an empty rectangle for an
  // offset outside it.
  QRect characterRect(int offset) const;
  // The character whose box holds the point, or -1.
  int offsetAt(QPoint point) const;

 private:
  struct Run {
    QRect cell;
    qsizetype first = 0;  // in the characters of its Runs
    qsizetype count = 0;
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
  void compose();

  bool gathering_ = false;
  Runs drawing_;
  Runs shown_;
  QString text_;
  QString previousText_;
  std::vector<QRect> boxes_;
  std::vector<QRect> previousBoxes_;
};

}  // namespace platform::qt
