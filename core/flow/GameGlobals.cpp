/*
 * Defines the game's process-wide values and registers a reset that puts both scale factors back
 * to 1.
 */
#include "core/flow/GameGlobals.h"

#include "platform/base/ProcessReset.h"

float TO_SCALE_WIDTH = 1.0f;
float TO_SCALE_HEIGHT = 1.0f;
bool g_isSpeAndorid = false;

namespace {
const bool scaleReset = pl::ProcessReset::add(pl::ProcessReset::GAME, "scale factors", [] {
    TO_SCALE_WIDTH = 1.0f;
    TO_SCALE_HEIGHT = 1.0f;
});
} // namespace
