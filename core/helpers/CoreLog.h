#pragma once

#include "platform/base/Log.h"

// The game core's own log tag, for its lines that the framework's form does not cover (refused
// calls, unreadable files). Lines written in the framework's form use KX_LOG.
inline constexpr const char* CORE_LOG_TAG = "core";

#define CORE_LOG(priority, ...) PL_LOG(priority, CORE_LOG_TAG, __VA_ARGS__)
#define CORE_CHECK(condition, ...) PL_CHECK(condition, CORE_LOG_TAG, __VA_ARGS__)
