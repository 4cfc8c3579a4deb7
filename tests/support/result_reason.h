// A Result's reason for a test to compare: empty for a success.
#ifndef RUZIDUZ_TESTS_SUPPORT_RESULT_REASON_H_
#define RUZIDUZ_TESTS_SUPPORT_RESULT_REASON_H_

#include <string>

#include "base/result.h"

template <class T>
std::string ReasonOf(const Result<T>& result) {
  return result ? std::string() : result.reason();
}

#endif  // RUZIDUZ_TESTS_SUPPORT_RESULT_REASON_H_
