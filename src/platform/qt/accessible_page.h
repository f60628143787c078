// What assistive technologies (screen readers, on Linux through AT-SPI) see
// of a window's client area: one read-only document whose text is the page
// as it was last drawn, with each character's place on the screen, and the
// events that tell a reader to read it again when a paint changed it.
#pragma once

#include "platform/qt/page_text.h"

class QWidget;

namespace platform::qt {

// Makes the client areas of the host's windows known to Qt's accessibility
// as pages; once per process, before the first window is made.
void installPageAccessibility();

// Whether an assistive technology listens now, as far as Qt has told.
bool readersListening();

// Tells the readers that the page of `clientArea` changed with a paint;
// `oldText` is its text before it.
void notifyPageChanged(QWidget* clientArea, PageText::Change change,
                       const QString& oldText, const QString& newText);

}  // namespace platform::qt
