// Writing bytes whole to a descriptor of the C library (a file, a pipe, a
// terminal, a device): the one loop through which the batch command's
// standard streams and a replaced file are written. One adapter file a
// system: descriptor_write_posix.cpp, descriptor_write_win.cpp.
//
// A write cut short by a signal is made again, unless the user interrupted
// the program (base/interruption.h): then it ends, so that a write blocked on
// a full pipe or a stalled terminal lets the program stop at once.
#ifndef RUZIDUZ_FILES_DESCRIPTOR_WRITE_H_
#define RUZIDUZ_FILES_DESCRIPTOR_WRITE_H_

#include <string_view>

// Writes every byte of bytes to fd. On failure gives false with errno set to
// the system's reason (EPIPE: the reader of a pipe has gone; EINTR: the user
// interrupted the program); an unknown part of bytes may have been written.
bool WriteWhole(int fd, std::string_view bytes);

#endif  // RUZIDUZ_FILES_DESCRIPTOR_WRITE_H_
