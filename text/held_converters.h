// Keeps iconv's converter modules loaded for the life of the process.
//
// ConvertEncoding opens and closes one converter a call, and glibc loads a
// converter's module at the first open and unloads it at the last close: a
// program that converts page after page would otherwise open, map and unmap
// the module's files for every page. The batch command and the fuzz targets
// hold the converters they use. Thread-safe. Where the build converts
// through the program's own tables (Windows), this does nothing.
#ifndef RUZIDUZ_TEXT_HELD_CONVERTERS_H_
#define RUZIDUZ_TEXT_HELD_CONVERTERS_H_

#include <initializer_list>

// Opens a converter from UTF-8 to each encoding and keeps it open until the
// process ends. A name iconv does not know is passed over; calling it again
// holds more converters, never fewer.
void HoldConverters(std::initializer_list<const char*> encodings = {"GBK", "GB18030"});

#endif  // RUZIDUZ_TEXT_HELD_CONVERTERS_H_
