#pragma once
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

// The long-lived objects of the process. Each is owned by one ScopedGlobal
// (the program's main holds them in construction order, so they are destroyed
// in reverse); code reaches the current instance through Global<T>().
// Tests make their own ScopedGlobal of the objects they need.

template <class T>
struct GlobalSlot {
  inline static T* instance = nullptr;
};

namespace global_detail {

// The type's name as the compiler spells it in this function's signature.
template <class T>
constexpr std::string_view TypeName() {
  constexpr std::string_view signature = __PRETTY_FUNCTION__;
  constexpr std::string_view marker = "T = ";
  const size_t start = signature.find(marker);
  if (start == std::string_view::npos) return signature;
  const size_t from = start + marker.size();
  const size_t end = signature.find_first_of(";]", from);
  return signature.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

[[noreturn]] inline void MissingGlobal(std::string_view name) {
  std::fprintf(stderr, "Global<%.*s>: the object does not exist\n", static_cast<int>(name.size()),
               name.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace global_detail

// Aborts, naming the type, when the object does not exist (in every build).
template <class T>
T& Global() {
  if (GlobalSlot<T>::instance == nullptr) global_detail::MissingGlobal(global_detail::TypeName<T>());
  return *GlobalSlot<T>::instance;
}

template <class T>
T* GlobalOrNull() {
  return GlobalSlot<T>::instance;
}

template <class T>
class ScopedGlobal {
 public:
  template <class... Args>
  explicit ScopedGlobal(Args&&... args) : object_(std::forward<Args>(args)...) {
    previous_ = GlobalSlot<T>::instance;
    GlobalSlot<T>::instance = &object_;
  }
  ~ScopedGlobal() { GlobalSlot<T>::instance = previous_; }
  ScopedGlobal(const ScopedGlobal&) = delete;
  ScopedGlobal& operator=(const ScopedGlobal&) = delete;

  T& operator*() { return object_; }
  T* operator->() { return &object_; }
  T& Get() { return object_; }

 private:
  T object_;
  T* previous_ = nullptr;
};

// A global one of the programs does not have (or has elsewhere).
template <bool kPresent, class T>
using OptionalGlobal = std::conditional_t<kPresent, ScopedGlobal<T>, std::monostate>;
