// The report's charts, drawn as inline SVG markup: no script, no font and
// no file of their own, so a chart shows as soon as the page is parsed and
// the page fetches nothing. Every label and tooltip is escaped here; the
// words of the heat map and the change chart are the language's
// (report/report_texts.h), a bar chart's tooltips its caller's.
//
// Elements carry classes the page's style sheet and tests look for:
// "bar-chart", "heat-map", "change-chart"; each bar "bar", a bar of a
// domain with failed pages also "failed"; each heat-map cell "cell".
// Thread-safe (no state).
#ifndef RUZIDUZ_REPORT_SVG_CHART_H_
#define RUZIDUZ_REPORT_SVG_CHART_H_

#include <cstddef>
#include <string>
#include <vector>

#include "report/report_input.h"

struct ChartBar {
  std::string label;  // full text; shortened on the chart
  std::size_t value = 0;
  std::string tooltip;  // "a.com: 12 keywords, 2 failed pages"
  std::string mark;     // shown in red after the value ("2 failed pages"); empty: none
};

// One bar a row, longest scale at the largest value.
std::string BarChart(const std::vector<ChartBar>& bars, const std::string& title);

// A square of cells for labels × labels, values row by row; each cell
// shows its number and says "A and B share N keywords" on hover. The
// diagonal, a domain with itself, is drawn apart. The page may shrink it to
// 70% of its width, no further.
std::string HeatMap(const std::vector<std::string>& labels, const std::vector<std::size_t>& values,
                    const std::string& title, ReportLanguage language);

struct ChangeBar {
  std::string label;
  std::size_t added = 0;  // new keywords, drawn right of the axis
  std::size_t lost = 0;   // lost keywords, drawn left of it
  std::string against;    // the earlier run, as the tooltips name it ("run 3")
};

// New and lost keywords a row, around one axis.
std::string ChangeChart(const std::vector<ChangeBar>& bars, const std::string& title,
                        ReportLanguage language);

#endif  // RUZIDUZ_REPORT_SVG_CHART_H_
