// Keeps glibc's converter modules mapped for a fuzz run. glibc unloads a
// module when its last converter closes and maps it in again on the next
// open; ConvertEncoding opens and closes one converter a call, so without
// this the file mapping takes most of the time of an input.
#ifndef RUZIDUZ_TESTS_FUZZ_HELD_CONVERTERS_H_
#define RUZIDUZ_TESTS_FUZZ_HELD_CONVERTERS_H_

#include <iconv.h>

#include <initializer_list>
#include <vector>

// Opens a converter from UTF-8 to each encoding and never closes it. Returns
// true, so that a namespace-scope constant can hold the call.
inline bool HoldConvertersOpen(std::initializer_list<const char*> encodings) {
  // Never destroyed: LeakSanitizer looks for the converters after the
  // static destructors have run.
  static auto* held = new std::vector<iconv_t>;
  for (const char* encoding : encodings) held->push_back(iconv_open(encoding, "UTF-8"));
  return true;
}

#endif  // RUZIDUZ_TESTS_FUZZ_HELD_CONVERTERS_H_
