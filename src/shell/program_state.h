// The test seam that puts the program back to the state of a fresh process,
// so that several program runs can follow each other in one test process.
#pragma once

namespace yox::testing {

// Zeroes all of the program's own state: exitRequested, documentName, the
// document and its read buffer (freed), mainWindow, the screen size, the
// class name, handlerTable, the event record, the last error number and the
// floating-point set-up. Call it before platform::testing::resetPlatform(),
// while the platform still knows the blocks that it frees.
void resetProgramState();

// The parts of it, one per module.
void resetMainProgramState();
void resetWindowState();
void resetRoutingState();
void resetDocumentState();
void resetDocumentFileState();
void resetErrorState();
void resetFloatingPointState();

}  // namespace yox::testing
