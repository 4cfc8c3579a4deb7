#include "text/held_converters.h"

#include <iconv.h>

#include <mutex>
#include <vector>

void HoldConverters(std::initializer_list<const char*> encodings) {
  static std::mutex mutex;
  // Never destroyed or closed: LeakSanitizer looks for the converters after
  // the static destructors have run, and the process's end frees them.
  static auto* held = new std::vector<iconv_t>;
  const std::lock_guard lock(mutex);
  for (const char* encoding : encodings) {
    const iconv_t converter = iconv_open(encoding, "UTF-8");
    if (converter != reinterpret_cast<iconv_t>(-1)) held->push_back(converter);
  }
}
