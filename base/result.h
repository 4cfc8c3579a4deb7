// The one way the engine, the store, the reports and the batch command say
// that something failed: a Result<T> holds either the value or a Failure,
// whose reason is a sentence for the user ("line 3 is not UTF-8", "cannot
// open h.db: file is not a database"). Status is a Result with no value.
//
// Callers test it (`if (!result)`), then take the value (`*result`,
// `result->member`) or the reason (`result.reason()`). Taking the value of a
// failure, or the reason of a success, is a programming error and aborts.
// The text primitives and WebAccess keep their own contracts and do not use
// it.
#ifndef RUZIDUZ_BASE_RESULT_H_
#define RUZIDUZ_BASE_RESULT_H_

#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

struct Failure {
  std::string reason;
  // What more there is to say, for those who ask (ruziduz-cli -v): a
  // database server's detail and hint, one line; "" when there is none.
  std::string detail;
};

// The failure to return: `return Fail("cannot open " + path);`.
inline Failure Fail(std::string reason, std::string detail = "") {
  return Failure{std::move(reason), std::move(detail)};
}

// failure with what it happened to before its reason ("store h.db: "); its
// detail kept.
inline Failure Within(const std::string& context, Failure failure) {
  failure.reason.insert(0, context);
  return failure;
}

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& operator*() & { return Value(); }
  const T& operator*() const& { return Value(); }
  T&& operator*() && { return std::move(Value()); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }

  const std::string& reason() const {
    if (ok()) std::abort();
    return std::get<1>(state_).reason;
  }
  // The failure itself, to hand on: `if (!r) return r.failure();`.
  Failure failure() const {
    if (ok()) std::abort();
    return std::get<1>(state_);
  }

 private:
  T& Value() {
    if (!ok()) std::abort();
    return std::get<0>(state_);
  }
  const T& Value() const {
    if (!ok()) std::abort();
    return std::get<0>(state_);
  }

  std::variant<T, Failure> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failure_(std::move(failure)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& reason() const {
    if (ok()) std::abort();
    return failure_.reason;
  }
  Failure failure() const {
    if (ok()) std::abort();
    return failure_;
  }

 private:
  Failure failure_;
  bool failed_ = false;
};

using Status = Result<void>;

#endif  // RUZIDUZ_BASE_RESULT_H_
