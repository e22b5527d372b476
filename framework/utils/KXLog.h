#pragma once

#include "platform/base/Log.h"

// The framework's log tag. The game's lines in the framework's form ("function: text" under this
// tag) use it too.
inline constexpr const char* KX_LOG_TAG = "KXUtils";

// "function: text" under the framework's tag.
#define KX_LOG(priority, ...) PL_LOG(priority, KX_LOG_TAG, __VA_ARGS__)
// A refused misuse of the framework, logged under its tag (see PL_CHECK).
#define KX_CHECK(condition, ...) PL_CHECK(condition, KX_LOG_TAG, __VA_ARGS__)
