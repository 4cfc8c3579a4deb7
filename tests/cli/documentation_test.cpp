// The manual page and the README hold, beside their prose, what the code
// decides: the options with their arguments, the subcommands and the exit
// codes with their words. They are written by hand for the reader, so they
// are checked here against the option table, the subcommands and the exit
// codes; a failure names what differs.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/options.h"

namespace {

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file) << "cannot read " << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> ManualPage() {
  return FileLines(RUZIDUZ_SOURCE_DIR "/packaging/ruziduz-cli.1.in");
}

std::vector<std::string> Readme() { return FileLines(RUZIDUZ_SOURCE_DIR "/README.md"); }

// A roff request's arguments: blanks part them, double quotes group them.
std::vector<std::string> RequestArguments(const std::string& text) {
  std::vector<std::string> arguments;
  std::string argument;
  bool quoted = false, inArgument = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inArgument = true;
    } else if (c == ' ' && !quoted) {
      if (inArgument) arguments.push_back(argument);
      argument.clear();
      inArgument = false;
    } else {
      argument += c;
      inArgument = true;
    }
  }
  if (inArgument) arguments.push_back(argument);
  return arguments;
}

// A line of the manual page as its reader sees the words: a font request's
// arguments joined as roff joins them (.B with blanks, .BR and its kin
// without), font changes dropped, "\-" a hyphen; any other request gives "".
std::string Unroff(const std::string& line) {
  std::string words = line;
  if (line.starts_with(".")) {
    const std::size_t space = line.find(' ');
    const std::string request = line.substr(1, space == std::string::npos ? space : space - 1);
    static const std::set<std::string> fonts = {"B", "I", "BR", "RB", "BI", "IB", "IR", "RI"};
    if (space == std::string::npos || !fonts.contains(request)) return "";
    words.clear();
    for (const std::string& argument : RequestArguments(line.substr(space + 1))) {
      if (!words.empty() && request.size() == 1) words += ' ';
      words += argument;
    }
  }
  std::string shown;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] != '\\' || i + 1 == words.size()) {
      shown += words[i];
    } else if (words[++i] == 'f') {
      ++i;  // \fB, \fI, \fR, \fP: a font, no text
    } else if (words[i] != '&') {
      shown += words[i];  // "\-" and "\e" give their character
    }
  }
  return shown;
}

// The lines of the manual page's section, after its .SH line.
std::vector<std::string> Section(const std::vector<std::string>& page, const std::string& name) {
  std::vector<std::string> lines;
  bool in = false;
  for (const std::string& line : page) {
    if (line.starts_with(".SH ")) {
      std::string title = line.substr(4);
      if (title.starts_with('"')) title = title.substr(1, title.size() - 2);
      in = title == name;
    } else if (in) {
      lines.push_back(line);
    }
  }
  EXPECT_FALSE(lines.empty()) << "the manual page has no section " << name;
  return lines;
}

// The tags of a section's .TP paragraphs, each with the words that follow it
// up to the next request that is not a font change.
std::vector<std::pair<std::string, std::string>> TaggedParagraphs(
    const std::vector<std::string>& section) {
  std::vector<std::pair<std::string, std::string>> paragraphs;
  for (std::size_t i = 0; i + 1 < section.size(); ++i) {
    if (section[i] != ".TP") continue;
    std::string text;
    for (std::size_t j = i + 2; j < section.size(); ++j) {
      const std::string words = Unroff(section[j]);
      if (words.empty()) break;
      text += (text.empty() ? "" : " ") + words;
    }
    paragraphs.emplace_back(Unroff(section[i + 1]), text);
  }
  return paragraphs;
}

std::string Joined(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// "" when both sets agree, else what each alone holds.
std::string Differences(const std::set<std::string>& inCode, const std::set<std::string>& inDoc) {
  std::set<std::string> codeOnly, docOnly;
  for (const std::string& name : inCode) {
    if (!inDoc.contains(name)) codeOnly.insert(name);
  }
  for (const std::string& name : inDoc) {
    if (!inCode.contains(name)) docOnly.insert(name);
  }
  if (codeOnly.empty() && docOnly.empty()) return "";
  return "in the code only: " + Joined(codeOnly) + "; in the document only: " + Joined(docOnly);
}

std::set<std::string> TableUsages() {
  const std::vector<std::string> usages = OptionUsages();
  return {usages.begin(), usages.end()};
}

std::set<std::string> CommandNames() {
  std::set<std::string> names;
  for (const Command& command : Commands()) names.insert(command.name);
  return names;
}

std::set<std::string> ExitCodes() {
  std::set<std::string> codes;
  for (const ExitCodeMeaning& status : kExitCodeMeanings) {
    codes.insert(std::to_string(status.code));
  }
  return codes;
}

// Whether a document's words for an exit code start with the code's own, a
// capital first letter allowed.
void ExpectMeaning(const std::string& code, std::string words, const std::string& where) {
  for (const ExitCodeMeaning& status : kExitCodeMeanings) {
    if (std::to_string(status.code) != code) continue;
    if (!words.empty()) words[0] = static_cast<char>(std::tolower(words[0]));
    EXPECT_TRUE(words.starts_with(status.meaning))
        << where << ", exit code " << code << ":\n  says:     " << words
        << "\n  the code: " << status.meaning << "\n(cli/exit_status.h)";
  }
}

// Adds the word after each "ruziduz-cli " of text, or after "ruziduz-cli
// [" for the bare form's, when it is a lower-case word: a subcommand's name.
void AddSubcommandsNamed(const std::string& text, std::set<std::string>& named) {
  const std::string program = "ruziduz-cli ";
  for (std::size_t at = text.find(program); at != std::string::npos;
       at = text.find(program, at + 1)) {
    std::size_t start = at + program.size();
    if (start < text.size() && text[start] == '[') ++start;
    std::size_t end = start;
    while (end < text.size() && std::islower(static_cast<unsigned char>(text[end]))) ++end;
    if (end > start) named.insert(text.substr(start, end - start));
  }
}

TEST(ManualPage, NamesEveryOptionWithItsArgument) {
  std::set<std::string> tags;
  for (const auto& [tag, text] : TaggedParagraphs(Section(ManualPage(), "OPTIONS"))) {
    tags.insert(tag);
  }
  EXPECT_EQ(Differences(TableUsages(), tags), "") << "the options of the manual page's OPTIONS";
}

TEST(ManualPage, NamesEverySubcommand) {
  std::string synopsis;
  for (const std::string& line : Section(ManualPage(), "SYNOPSIS")) synopsis += Unroff(line) + " ";
  std::set<std::string> named;
  AddSubcommandsNamed(synopsis, named);
  EXPECT_EQ(Differences(CommandNames(), named), "") << "the subcommands of the SYNOPSIS";
}

TEST(ManualPage, GivesEveryExitCodeInTheHelpsWords) {
  std::set<std::string> codes;
  for (const auto& [code, text] : TaggedParagraphs(Section(ManualPage(), "EXIT STATUS"))) {
    codes.insert(code);
    ExpectMeaning(code, text, "the manual page's EXIT STATUS");
  }
  EXPECT_EQ(Differences(ExitCodes(), codes), "") << "the manual page's EXIT STATUS";
}

// The rows of the README's table under the header line, each as its cells.
std::vector<std::vector<std::string>> ReadmeTable(const std::string& header) {
  const std::vector<std::string> readme = Readme();
  std::vector<std::vector<std::string>> rows;
  std::size_t at = 0;
  while (at < readme.size() && readme[at] != header) ++at;
  EXPECT_LT(at, readme.size()) << "README.md has no table headed " << header;
  for (at += 2; at < readme.size() && readme[at].starts_with("|"); ++at) {
    std::vector<std::string> cells;
    std::stringstream line(readme[at].substr(1));
    for (std::string cell; std::getline(line, cell, '|');) {
      const std::size_t first = cell.find_first_not_of(' ');
      const std::size_t last = cell.find_last_not_of(' ');
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    rows.push_back(cells);
  }
  return rows;
}

// The README shows the everyday options only, each as the help names it.
TEST(Readme, NamesOptionsAsTheHelpDoes) {
  const std::set<std::string> usages = TableUsages();
  std::set<std::string> unknown;
  std::size_t named = 0;
  for (const std::vector<std::string>& row : ReadmeTable("| option | meaning |")) {
    const std::string& cell = row.at(0);
    for (std::size_t open = cell.find('`'); open != std::string::npos;) {
      const std::size_t close = cell.find('`', open + 1);
      if (close == std::string::npos) break;
      const std::string span = cell.substr(open + 1, close - open - 1);
      if (span.starts_with("-")) {
        ++named;
        if (!usages.contains(span)) unknown.insert(span);
      }
      open = cell.find('`', close + 1);
    }
  }
  EXPECT_GT(named, 0u);
  EXPECT_EQ(Joined(unknown), "") << "options of README.md's table that --help does not name so";
}

// Its usage block names each subcommand as the help does, "ruziduz-cli
// NAME" or, for the bare form's, "ruziduz-cli [NAME]".
TEST(Readme, NamesEverySubcommand) {
  std::set<std::string> usage;
  for (const std::string& line : Readme()) {
    if (line.starts_with("ruziduz-cli ")) AddSubcommandsNamed(line, usage);
  }
  EXPECT_EQ(Differences(CommandNames(), usage), "") << "README.md's usage lines";
}

TEST(Readme, GivesEveryExitCodeInTheHelpsWords) {
  std::set<std::string> codes;
  for (const std::vector<std::string>& row : ReadmeTable("| exit code | meaning |")) {
    codes.insert(row.at(0));
    ExpectMeaning(row.at(0), row.at(1), "README.md");
  }
  EXPECT_EQ(Differences(ExitCodes(), codes), "") << "README.md's exit codes";
}

}  // namespace
