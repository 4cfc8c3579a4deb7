#include "host/win32/wide_text.h"

#include <windows.h>

#include "text/unicode_text.h"

std::wstring ToWide(const Text& text) { return WideFromUtf8(ShownUtf8(text)); }

std::wstring WideFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  const int utf8Size = static_cast<int>(utf8.size());
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), utf8Size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), utf8Size, wide.data(), size);
  return wide;
}

Text FromWide(std::wstring_view wide) {
  if (wide.empty()) return Text();
  const int wideSize = static_cast<int>(wide.size());
  // Without WC_ERR_INVALID_CHARS a lone surrogate becomes U+FFFD, so the
  // UTF-8 is always valid and the conversion to a Text cannot fail.
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, utf8.data(), size, nullptr, nullptr);
  return TextFromUtf8(utf8).value_or(Text());
}
