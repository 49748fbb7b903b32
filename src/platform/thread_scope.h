#pragma once
// The state of nested scopes on one thread: made when the outermost scope
// begins and gone when it ends; an inner scope shares it. Only a pointer and
// a count are thread-local: a thread-local object with a destructor would
// keep a shared object that holds this code from being unloaded.
#include <utility>

namespace platform {

template <class State>
class ScopeState {
 public:
  static void Enter() {
    if (depth_++ == 0) state_ = new State;
  }
  static void Leave() {
    if (--depth_ == 0) delete std::exchange(state_, nullptr);
  }
  // The state of the scopes that live on this thread; null outside any.
  static State *Current() { return state_; }

 private:
  static inline thread_local State *state_ = nullptr;
  static inline thread_local int depth_ = 0;
};

}  // namespace platform
