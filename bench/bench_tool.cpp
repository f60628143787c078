// yox_bench_tool: the files that the command benchmarks run on.
//   yox_bench_tool document OUT.yox      the bench document
//   yox_bench_tool html TRACE OUT.html   an HTML page equivalent to the
//                                        page of a drawing trace that
//                                        `yoxrender --trace` wrote with
//                                        real fonts
// The HTML page places every text output of the page where the viewer drew
// it, in the same face, size, weight, style and colours, and every rule as
// a bar, so that a browser draws the same picture without laying out any
// text of its own.
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "bench_document.h"
#include "page_trace.h"
#include "platform/qt/realised_face.h"

namespace {

std::string cssColor(std::uint32_t colorref) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", colorref & 0xFF,
                (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
  return buffer;
}

// Document bytes as Windows-1252 text of the page, markup escaped.
std::string escaped(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

platform::qt::FaceKey faceKeyOf(const yox::bench::TracedText& text) {
  platform::qt::FaceKey key;
  key.face = text.face;
  key.height = static_cast<std::int16_t>(text.fontHeight);
  key.weight = static_cast<std::int16_t>(text.weight);
  key.italic = text.italic ? 1 : 0;
  key.pitchAndFamily = text.face == "Times New Roman" ? 18
                       : text.face == "Courier New"   ? 49
                                                      : 34;
  return key;
}

int writeHtml(const std::string& tracePath, const std::string& outPath) {
  std::ifstream in(tracePath, std::ios::binary);
  if (!in) {
    std::cerr << "yox_bench_tool: cannot read " << tracePath << "\n";
    return 1;
  }
  std::stringstream trace;
  trace << in.rdbuf();
  const yox::bench::PageTrace page = yox::bench::parsePageTrace(trace.str());

  std::ostringstream html;
  html << "<!DOCTYPE html>\n<html><head><meta charset=\"windows-1252\">"
       << "<title>YOX bench document</title><style>\n"
       << "html,body{margin:0;padding:0;background:#fff;overflow:hidden;width:"
       << page.clientWidth << "px;height:" << page.clientHeight << "px}\n"
       << "span{position:absolute;white-space:pre;font-kerning:none}\n"
       << "div{position:absolute}\n</style></head><body>\n";
  for (const yox::bench::TracedText& text : page.texts) {
    // The em size and the baseline of the face the viewer drew with.
    const platform::qt::RealisedFace face(faceKeyOf(text));
    std::string decoration;
    if (text.underline) decoration += " underline";
    if (text.strikeOut) decoration += " line-through";
    html << "<span style=\"left:" << text.x << "px;top:" << text.y
         << "px;width:" << text.width << "px;height:" << text.height
         << "px;line-height:" << text.height
         << "px;font:" << (text.italic ? "italic " : "") << text.weight << " "
         << face.pixelSize() << "px '" << text.face
         << "';color:" << cssColor(text.textColor)
         << ";background:" << cssColor(text.backColor);
    if (!decoration.empty()) html << ";text-decoration:" << decoration;
    html << "\">" << escaped(text.bytes) << "</span>\n";
  }
  for (const yox::bench::TracedLine& line : page.lines) {
    html << "<div style=\"left:" << std::min(line.x1, line.x2)
         << "px;top:" << line.y1 - line.width / 2
         << "px;width:" << std::abs(line.x2 - line.x1) << "px;height:" << line.width
         << "px;background:" << cssColor(line.color) << "\"></div>\n";
  }
  html << "</body></html>\n";

  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out << html.str();
  if (!out) {
    std::cerr << "yox_bench_tool: cannot write " << outPath << "\n";
    return 1;
  }
  return 0;
}

int writeDocument(const std::string& outPath) {
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out << yox::bench::benchDocument();
  if (!out) {
    std::cerr << "yox_bench_tool: cannot write " << outPath << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view what = argc > 1 ? argv[1] : "";
  if (what == "document" && argc == 3) return writeDocument(argv[2]);
  if (what == "html" && argc == 4) {
    // The faces are read through Qt, which needs its application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    try {
      return writeHtml(argv[2], argv[3]);
    } catch (const std::exception& error) {
      std::cerr << "yox_bench_tool: " << error.what() << "\n";
      return 1;
    }
  }
  std::cerr << "usage: yox_bench_tool document OUT.yox\n"
               "       yox_bench_tool html TRACE OUT.html\n";
  return 2;
}
