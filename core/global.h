#pragma once
#include <cassert>
#include <utility>

// The long-lived objects of the process. Each is owned by one ScopedGlobal
// (the program's main holds them in construction order, so they are destroyed
// in reverse); code reaches the current instance through Global<T>().
// Tests make their own ScopedGlobal of the objects they need.

template <class T>
struct GlobalSlot {
  inline static T* instance = nullptr;
};

template <class T>
T& Global() {
  assert(GlobalSlot<T>::instance != nullptr);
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
