// The converter of text/converter.h through the program's own tables
// (text/gb_codec.h): the one the build picks on Windows, which has no iconv.
// It knows the encodings the program converts between, by the names iconv
// gives them, ASCII case ignored; any other name fails, as an unknown name
// fails with iconv.
#include <optional>
#include <string>
#include <string_view>

#include "text/ascii_case.h"
#include "text/converter.h"
#include "text/gb_codec.h"
#include "text/held_converters.h"

namespace {

std::optional<GbEncoding> FindEncoding(std::string_view name) {
  static const struct {
    std::string_view name;
    GbEncoding encoding;
  } kNames[] = {
      {"UTF-8", GbEncoding::kUtf8},        {"UTF8", GbEncoding::kUtf8},
      {"GBK", GbEncoding::kGbk},           {"GB18030", GbEncoding::kGb18030},
      {"ISO-8859-1", GbEncoding::kLatin1}, {"UTF-32LE", GbEncoding::kUtf32Le},
  };
  for (const auto& known : kNames) {
    if (EqualIgnoringAsciiCase(name, known.name)) return known.encoding;
  }
  return std::nullopt;
}

template <class Buffer>
bool Convert(const ByteSet& input, const Text& from, const Text& to, Buffer& output) {
  const std::optional<GbEncoding> source = FindEncoding(from);
  const std::optional<GbEncoding> target = FindEncoding(to);
  const std::string_view bytes(reinterpret_cast<const char*>(input.data()), input.size());
  if (source && target && ConvertWithTables(bytes, *source, *target, output)) return true;
  output.clear();
  return false;
}

}  // namespace

bool ConvertInto(const ByteSet& input, const Text& from, const Text& to, ByteSet& output) {
  return Convert(input, from, to, output);
}

bool ConvertInto(const ByteSet& input, const Text& from, const Text& to, std::string& output) {
  return Convert(input, from, to, output);
}

// The tables are part of the program: there is no module to keep loaded.
void HoldConverters(std::initializer_list<const char*>) {}
