#pragma once
// The one place that names the coroutine header, so a library that still ships it under
// <experimental/coroutine> (libc++ 13 in the browser build) needs a change here only.
#if __has_include(<coroutine>)
#include <coroutine>
namespace ls::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace ls::co
#else
#include <experimental/coroutine>
namespace ls::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace ls::co
#endif
