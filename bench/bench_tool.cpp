// yox_bench_tool: the files that the command benchmarks run on.
//   yox_bench_tool document OUT.yox      the bench document
//   yox_bench_tool corpus DIR COUNT      COUNT documents of the same
//                                        kind, each of its own size, for
//                                        the throughput benchmark
//   yox_bench_tool html TRACE OUT.html   an HTML page equivalent to the
//                                        pages of a drawing trace that
//                                        `yoxrender --trace` wrote with
//                                        real fonts (one per paint)
//   yox_bench_tool plan TRACE OUT.plan  the render floor's plan of the
//                                        trace's first paint
//   yox_bench_tool plans TRACE OUT.plan the plans of every paint, one after
//                                        another (the PDF floor's)
//   yox_bench_tool floor-page TRACE OUT.html
//                                        the browser's floor for the
//                                        trace's first paint (floor_page.h)
// The HTML page places every text output of the page where the viewer drew
// it, in the same face, size, weight, style and colours, and every rule as
// a bar, so that a browser draws the same picture without laying out any
// text of its own.
#include <QGuiApplication>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench_document.h"
#include "css_color.h"
#include "floor_page.h"
#include "page_plan.h"
#include "platform/qt/realised_face.h"
#include "testing/page_trace.h"

namespace {

using yox::bench::cssColor;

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

platform::qt::FaceKey faceKeyOf(const yox::testing::TracedText& text) {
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

// One page's runs and rules, placed within the page's own box.
void writePage(std::ostream& html, const yox::testing::PageTrace& page) {
  for (const yox::testing::TracedText& text : page.texts) {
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
  for (const yox::testing::TracedLine& line : page.lines) {
    html << "<div style=\"left:" << std::min(line.x1, line.x2)
         << "px;top:" << line.y1 - line.width / 2
         << "px;width:" << std::abs(line.x2 - line.x1) << "px;height:" << line.width
         << "px;background:" << cssColor(line.color) << "\"></div>\n";
  }
}

// The paints of a trace; none when it cannot be read or holds none (said).
std::vector<yox::testing::PageTrace> readPaints(const std::string& tracePath) {
  std::ifstream in(tracePath, std::ios::binary);
  if (!in) {
    std::cerr << "yox_bench_tool: cannot read " << tracePath << "\n";
    return {};
  }
  std::stringstream trace;
  trace << in.rdbuf();
  std::vector<yox::testing::PageTrace> pages = yox::testing::parsePageTraces(trace.str());
  if (pages.empty()) std::cerr << "yox_bench_tool: " << tracePath << " holds no paint\n";
  return pages;
}

int writeText(const std::string& outPath, const std::string& text) {
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) {
    std::cerr << "yox_bench_tool: cannot write " << outPath << "\n";
    return 1;
  }
  return 0;
}

int writeHtml(const std::string& tracePath, const std::string& outPath) {
  const std::vector<yox::testing::PageTrace> pages = readPaints(tracePath);
  if (pages.empty()) return 1;
  const int width = pages.front().clientWidth;
  const int height = pages.front().clientHeight;

  // Every paint is a page of its own: on screen one below the other, in
  // print one to a sheet of the page's size.
  std::ostringstream html;
  html << "<!DOCTYPE html>\n<html><head><meta charset=\"windows-1252\">"
       << "<title>YOX bench document</title><style>\n"
       << "@page{size:" << width << "px " << height << "px;margin:0}\n"
       << "html,body{margin:0;padding:0;background:#fff;overflow:hidden;width:" << width
       << "px}\n"
       << "section{position:relative;overflow:hidden;width:" << width
       << "px;height:" << height << "px;break-after:page}\n"
       << "span{position:absolute;white-space:pre;font-kerning:none}\n"
       << "div{position:absolute}\n</style></head><body>\n";
  for (const yox::testing::PageTrace& page : pages) {
    html << "<section>\n";
    writePage(html, page);
    html << "</section>\n";
  }
  html << "</body></html>\n";
  return writeText(outPath, html.str());
}

enum class Paints : std::uint8_t { First, Every };

// The floor plans of the trace's first paint, or of every paint in turn.
int writePlans(const std::string& tracePath, const std::string& outPath, Paints paints) {
  const std::vector<yox::testing::PageTrace> pages = readPaints(tracePath);
  if (pages.empty()) return 1;
  std::string plans;
  for (const yox::testing::PageTrace& page : pages) {
    plans += yox::bench::writeFloorPlan(yox::bench::floorPlanOf(page));
    if (paints == Paints::First) break;
  }
  return writeText(outPath, plans);
}

// The browser's floor for the trace's first paint.
int writeFloorPage(const std::string& tracePath, const std::string& outPath) {
  const std::vector<yox::testing::PageTrace> pages = readPaints(tracePath);
  if (pages.empty()) return 1;
  return writeText(outPath,
                   yox::bench::browserFloorPage(yox::bench::floorPlanOf(pages.front())));
}

// The throughput corpus: COUNT documents named 00000.yox, 00001.yox, ...
int writeCorpus(const std::string& dir, std::string_view countText) {
  std::uint32_t count = 0;
  const auto [end, error] =
      std::from_chars(countText.data(), countText.data() + countText.size(), count);
  if (error != std::errc{} || end != countText.data() + countText.size() || count == 0 ||
      count > 100000) {
    std::cerr << "yox_bench_tool: corpus needs a COUNT from 1 to 100000\n";
    return 2;
  }
  std::error_code made;
  std::filesystem::create_directories(dir, made);
  for (std::uint32_t i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%05u.yox", i);
    std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
    out << yox::bench::corpusDocument(i);
    if (!out.flush()) {
      std::cerr << "yox_bench_tool: cannot write " << dir << "/" << name << "\n";
      return 1;
    }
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
  if (what == "corpus" && argc == 4) return writeCorpus(argv[2], argv[3]);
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
  if ((what == "floor-page" || what == "plan" || what == "plans") && argc == 4) {
    try {
      if (what == "floor-page") return writeFloorPage(argv[2], argv[3]);
      return writePlans(argv[2], argv[3],
                        what == "plans" ? Paints::Every : Paints::First);
    } catch (const std::exception& error) {
      std::cerr << "yox_bench_tool: " << error.what() << "\n";
      return 1;
    }
  }
  std::cerr << "usage: yox_bench_tool document OUT.yox\n"
               "       yox_bench_tool corpus DIR COUNT\n"
               "       yox_bench_tool html TRACE OUT.html\n"
               "       yox_bench_tool plan TRACE OUT.plan\n"
               "       yox_bench_tool plans TRACE OUT.plan\n"
               "       yox_bench_tool floor-page TRACE OUT.html\n";
  return 2;
}
