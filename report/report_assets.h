// The report page's style sheet and script, kept as report_page.css and
// report_page.js beside this header and built into the program, so a
// report needs no file but itself.
#ifndef RUZIDUZ_REPORT_REPORT_ASSETS_H_
#define RUZIDUZ_REPORT_REPORT_ASSETS_H_

#include <string_view>

std::string_view ReportStyleSheet();
std::string_view ReportScript();

#endif  // RUZIDUZ_REPORT_REPORT_ASSETS_H_
