#include "host/qt/text_conversion.h"

#include <string>

#include "text/unicode_text.h"

QString ToQString(const Text& text) {
  const std::string utf8 = ShownUtf8(text);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

Text FromQString(const QString& string) {
  // Qt's UTF-8 is always valid UTF-8, so the conversion cannot fail.
  const QByteArray utf8 = string.toUtf8();
  return TextFromUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())))
      .value_or(Text());
}
