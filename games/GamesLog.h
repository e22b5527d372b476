#pragma once

#include "platform/base/Log.h"

// The activities' own log tag, one for every games folder, for their lines that the framework's
// form does not cover. Lines written in the framework's form use KX_LOG.
inline constexpr const char* GAMES_LOG_TAG = "games";

#define GAMES_LOG(priority, ...) PL_LOG(priority, GAMES_LOG_TAG, __VA_ARGS__)
#define GAMES_CHECK(condition, ...) PL_CHECK(condition, GAMES_LOG_TAG, __VA_ARGS__)
