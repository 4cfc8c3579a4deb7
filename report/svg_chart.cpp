/*
 * Builds the report's three charts as SVG markup strings: a bar per domain, a square heat map of
 * shared counts, and a two-sided chart of new and lost keywords. Each chart opens with OpenSvg,
 * then appends labels, rectangles and numbers to one string through Label and Rect, which escape
 * text; Scaled turns each value into a pixel length against the chart's largest value.
 */
#include "report/svg_chart.h"

#include <algorithm>
#include <cstdio>

#include "report/html_text.h"
#include "report/report_texts.h"
#include "text/decimal.h"
#include "text/utf8_measure.h"

namespace {

// A row is 6 px taller than its bar, which leaves the gap between bars.
constexpr int kRowHeight = 22;
constexpr int kBarHeight = 16;
constexpr int kLabelWidth = 210;  // room for a label of kLabelColumns
constexpr std::size_t kLabelColumns = 30;
constexpr int kBarSpan = 420;
constexpr int kValueSpace = 200;  // value and mark after the longest bar

std::string Number(std::size_t n) { return std::to_string(n); }

// Truncates value * span / max, then lifts any non-zero value to at least 1 px: value 1 of max
// 100000 on 420 px gives 0.0042, drawn as 1; value 0, or max 0, gives 0.
int Scaled(std::size_t value, std::size_t max, int span) {
  if (max == 0) return 0;
  const int length = static_cast<int>(static_cast<double>(value) * span / static_cast<double>(max));
  return value > 0 ? std::max(length, 1) : 0;  // a non-zero value stays visible
}

// minWidth, when given, is the least width the page may shrink the chart
// to (the style sheet lets it shrink).
void OpenSvg(const char* cssClass, int width, int height, const std::string& title,
             std::string& out, int minWidth = 0) {
  // width and height match the viewBox, so when the style sheet narrows the chart its contents
  // scale down with it.
  out += "<svg class=\"";
  out += cssClass;
  out += "\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"" + Number(width) +
         "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " + Number(width) + ' ' +
         Number(height) + '"';
  if (minWidth > 0) out += " style=\"min-width: " + Number(minWidth) + "px\"";
  out += "><title>";
  AppendHtmlText(title, out);
  out += "</title>";
}

void Label(const std::string& text, int x, int y, const char* anchor, std::string& out) {
  out += "<text class=\"label\" x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" text-anchor=\"";
  out += anchor;
  out += "\">";
  // Shortened to kLabelColumns by ShortLabel, then escaped.
  AppendHtmlText(ShortLabel(text, kLabelColumns), out);
  out += "</text>";
}

// A rectangle with a tooltip.
void Rect(const char* cssClass, int x, int y, int width, int height, const std::string& tooltip,
          std::string& out, const char* fill = nullptr) {
  out += "<rect class=\"";
  out += cssClass;
  out += "\" x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(width) +
         "\" height=\"" + Number(height) + '"';
  if (fill) {
    out += " fill=\"";
    out += fill;
    out += '"';
  }
  // A title child is what browsers show as the rectangle's tooltip.
  out += "><title>";
  AppendHtmlText(tooltip, out);
  out += "</title></rect>";
}

// The heat map's blue, from pale at 0 to deep at 1.
std::string CellColour(double share) {
  // Each channel moves linearly from pale to deep and is rounded: at share 0.5 red is 241 + (29 -
  // 241) * 0.5 + 0.5 = 135.5, truncated to 135.
  const auto mix = [share](int from, int to) {
    return static_cast<int>(from + (to - from) * share + 0.5);
  };
  // Seven characters and the terminating NUL; share stays within 0 to 1 here, so each channel
  // prints as two hex digits.
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x", mix(0xf1, 0x1d), mix(0xf5, 0x4e),
                mix(0xfb, 0xa8));
  return colour;
}

}  // namespace

std::string BarChart(const std::vector<ChartBar>& bars, const std::string& title) {
  std::size_t max = 0;
  for (const ChartBar& bar : bars) max = std::max(max, bar.value);
  // Rows start at y = 2, leaving 2 px above the first bar and below the last: three bars make 3 *
  // 22 + 4 = 70 px.
  const int height = static_cast<int>(bars.size()) * kRowHeight + 4;
  std::string out;
  // 830 px wide for any bar chart: the label column, the longest bar, then room for value and
  // mark.
  OpenSvg("bar-chart", kLabelWidth + kBarSpan + kValueSpace, height, title, out);
  int y = 2;
  for (const ChartBar& bar : bars) {
    const int textY = y + kBarHeight - 3;
    Label(bar.label, kLabelWidth - 8, textY, "end", out);
    const int length = Scaled(bar.value, max, kBarSpan);
    Rect(bar.mark.empty() ? "bar" : "bar failed", kLabelWidth, y, length, kBarHeight, bar.tooltip,
         out);
    out += "<text class=\"value\" x=\"" + Number(kLabelWidth + length + 6) + "\" y=\"" +
           Number(textY) + "\">" + Grouped(bar.value);
    if (!bar.mark.empty()) {
      out += "<tspan class=\"mark\"> \xE2\x9A\xA0 ";  // ⚠
      AppendHtmlText(bar.mark, out);
      out += "</tspan>";
    }
    out += "</text>";
    y += kRowHeight;
  }
  out += "</svg>";
  return out;
}

std::string HeatMap(const std::vector<std::string>& labels, const std::vector<std::size_t>& values,
                    const std::string& title, ReportLanguage language) {
  constexpr int kCell = 46;
  // values must hold n * n entries, row by row: cell (i, j) is values[i * n + j].
  const int n = static_cast<int>(labels.size());
  // Room for the slanted column labels: about 7 px a column, at 45 degrees.
  std::size_t longest = 0;
  for (const std::string& label : labels) {
    longest = std::max(longest, DisplayColumns(ShortLabel(label, kLabelColumns)));
  }
  // About 7 px a column at 45 degrees rises about 5 px, 7 / √2; a label of 30 columns gives kTop =
  // 24 + 150 = 174.
  const int kTop = 24 + static_cast<int>(longest) * 5;
  std::size_t max = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      // The diagonal is left out of max, so a domain's own count, at least as large as any it
      // shares, does not make every shared cell pale.
      if (i != j) max = std::max(max, values[i * n + j]);
    }
  }
  std::string out;
  // The last column's slanted label runs right of the square by about its
  // height. Shrunk to 70%, the numbers are still 8 px high.
  const int width = kLabelWidth + n * kCell + kTop;
  OpenSvg("heat-map", width, kTop + n * kCell + 4, title, out, width * 7 / 10);
  for (int j = 0; j < n; ++j) {
    const int x = kLabelWidth + j * kCell + kCell / 2;
    out += "<g transform=\"translate(" + Number(x) + ' ' + Number(kTop - 6) + ") rotate(-45)\">";
    Label(labels[j], 0, 0, "start", out);
    out += "</g>";
  }
  for (int i = 0; i < n; ++i) {
    const int y = kTop + i * kCell;
    Label(labels[i], kLabelWidth - 8, y + kCell / 2 + 4, "end", out);
    for (int j = 0; j < n; ++j) {
      const std::size_t value = values[i * n + j];
      const int x = kLabelWidth + j * kCell;
      std::string tooltip;
      std::string fill;
      const char* cssClass = "cell";
      double share = 0;
      // The diagonal is grey and keeps share 0, so its number never takes the dark class.
      if (i == j) {
        tooltip = SaidOf(language, value, ReportText::kDistinctKeywordsOfDomain,
                         {labels[i], Grouped(value)});
        fill = "#e4e4e4";
        cssClass = "cell self";
      } else {
        tooltip = SaidOf(language, value, ReportText::kKeywordsSharedByPair,
                         {labels[i], labels[j], Grouped(value)});
        // Share of the largest off-diagonal count; when no pair shares a keyword, max is 0 and
        // every cell stays pale.
        share = max == 0 ? 0 : static_cast<double>(value) / static_cast<double>(max);
        fill = CellColour(share);
      }
      Rect(cssClass, x + 1, y + 1, kCell - 2, kCell - 2, tooltip, out, fill.c_str());
      out += "<text class=\"cell-value";
      out += share > 0.55 ? " dark" : "";
      out += "\" x=\"" + Number(x + kCell / 2) + "\" y=\"" + Number(y + kCell / 2 + 4) +
             "\" text-anchor=\"middle\">" + Grouped(value) + "</text>";
    }
  }
  out += "</svg>";
  return out;
}

std::string ChangeChart(const std::vector<ChangeBar>& bars, const std::string& title,
                        ReportLanguage language) {
  constexpr int kHalf = 210;
  constexpr int kNumber = 70;  // a count beside each bar
  std::size_t max = 0;
  // One max across both sides puts new and lost bars on the same scale, so equal counts draw equal
  // lengths.
  for (const ChangeBar& bar : bars) max = std::max({max, bar.added, bar.lost});
  // The axis sits at 210 + 70 + 210 = 490 px: label column, room for a lost count, then the
  // longest lost bar; the SVG is 780 px wide.
  const int axis = kLabelWidth + kNumber + kHalf;
  const int height = static_cast<int>(bars.size()) * kRowHeight + 24;
  std::string out;
  OpenSvg("change-chart", axis + kHalf + kNumber + 10, height, title, out);
  out += "<text class=\"legend lost\" x=\"" + Number(axis - 8) + "\" y=\"14\" text-anchor=\"end\">";
  AppendHtmlText(Said(language, ReportText::kLostLegend), out);
  out += "</text><text class=\"legend new\" x=\"" + Number(axis + 8) + "\" y=\"14\">";
  AppendHtmlText(Said(language, ReportText::kNewLegend), out);
  out += "</text>";
  int y = 22;
  for (const ChangeBar& bar : bars) {
    const int textY = y + kBarHeight - 3;
    Label(bar.label, kLabelWidth - 8, textY, "end", out);
    const int lost = Scaled(bar.lost, max, kHalf);
    const int added = Scaled(bar.added, max, kHalf);
    Rect("bar lost", axis - lost, y, lost, kBarHeight,
         SaidOf(language, bar.lost, ReportText::kLostTooltip,
                {bar.label, Grouped(bar.lost), bar.against}),
         out);
    Rect("bar new", axis, y, added, kBarHeight,
         SaidOf(language, bar.added, ReportText::kNewTooltip,
                {bar.label, Grouped(bar.added), bar.against}),
         out);
    out += "<text class=\"value\" x=\"" + Number(axis - lost - 6) + "\" y=\"" + Number(textY) +
           "\" text-anchor=\"end\">\xE2\x88\x92" + Grouped(bar.lost) +
           "</text><text class=\"value\" x=\"" + Number(axis + added + 6) + "\" y=\"" +
           Number(textY) + "\">+" + Grouped(bar.added) + "</text>";
    y += kRowHeight;
  }
  // Drawn last so the axis lies over every bar; it starts at y = 20, below the legend.
  out += "<line class=\"axis\" x1=\"" + Number(axis) + "\" y1=\"20\" x2=\"" + Number(axis) +
         "\" y2=\"" + Number(height) + "\"/></svg>";
  return out;
}
