// The open-file dialog and the message box, both shown by the host.
#include <algorithm>
#include <cstring>

#include "platform/commdlg.h"
#include "platform/core.h"
#include "platform/core_state.h"
#include "platform/user.h"

namespace win16 {

namespace {

// The filter list is pairs of NUL-terminated strings (description, pattern)
// ended by an empty string.
std::vector<std::pair<std::string, std::string>> filterPairs(const char* list) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (list == nullptr) return pairs;
  const char* p = list;
  while (*p != '\0') {
    std::string description = p;
    p += description.size() + 1;
    if (*p == '\0') break;  // a description without a pattern is no filter
    std::string pattern = p;
    p += pattern.size() + 1;
    pairs.emplace_back(std::move(description), std::move(pattern));
  }
  return pairs;
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) {
  if (ofn == nullptr || ofn->lpstrFile == nullptr || ofn->nMaxFile == 0 ||
      !platform::hasHost()) {
    return FALSE;
  }
  platform::FileChooserRequest request;
  request.title = ofn->lpstrTitle != nullptr ? ofn->lpstrTitle : "Open";
  request.filters = filterPairs(ofn->lpstrFilter);
  request.initialDir = ofn->lpstrInitialDir != nullptr ? ofn->lpstrInitialDir : "";
  request.maxPath = ofn->nMaxFile;
  request.owner = platform::core().hostWindowOf(ofn->hwndOwner);

  const std::optional<std::string> chosen = platform::host().chooseFile(request);
  if (!chosen || chosen->empty() || chosen->size() + 1 > ofn->nMaxFile ||
      chosen->size() > 0xFFFE) {
    return FALSE;
  }
  const std::string& path = *chosen;
  std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
  const std::size_t slash = path.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.find_last_of('.');
  const std::size_t extension =
      dot == std::string::npos || dot < nameStart ? path.size() : dot + 1;
  ofn->nFileOffset = static_cast<UINT>(nameStart);
  ofn->nFileExtension = static_cast<UINT>(extension);
  if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
    const std::string title = path.substr(nameStart);
    const std::size_t n = std::min<std::size_t>(title.size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, title.data(), n);
    ofn->lpstrFileTitle[n] = '\0';
  }
  return TRUE;
}

INT MessageBox(HWND owner, const char* text, const char* caption, UINT style) {
  if (!platform::hasHost()) return IDOK;
  platform::host().messageBox(
      platform::core().hostWindowOf(owner), text != nullptr ? text : "",
      caption != nullptr ? caption : "Error", static_cast<std::uint16_t>(style));
  return IDOK;
}

}  // namespace win16
