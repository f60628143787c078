// What assistive technologies (screen readers, on Linux through AT-SPI) see
// of a window's client area: one read-only document named after the open
// document, whose text is the page as it was last drawn, with each
// character's place on the screen and look, a caret and a selection that
// are not drawn, and the events that tell a reader what a paint changed.
#pragma once

#include "platform/qt/page_text.h"

namespace platform::qt {

class ClientArea;

// Makes the client areas of the host's windows known to Qt's accessibility
// as pages; once per process, before the first window is made.
void installPageAccessibility();

// Whether an assistive technology listens now, as far as Qt has told.
bool readersListening();

// Tells the readers that the page of `clientArea` changed with a paint;
// `oldText` is its text before it.
void notifyPageChanged(ClientArea* clientArea, PageText::Change change,
                       const QString& oldText, const QString& newText);

// Tells the readers that the window of `clientArea` shows another document.
void notifyDocumentNamed(ClientArea* clientArea);

// The name a reader hears for the document at `path`: its file name, or "no
// document" for none.
QString documentTitle(const QString& path);

// The text attributes of a look, in the names that Qt's accessibility
// bridges translate for their platform (IAccessible2's, which the AT-SPI
// bridge turns into weight, style, underline, family-name, size, fg-color
// and bg-color).
QString textAttributes(const RunLook& look);

}  // namespace platform::qt
