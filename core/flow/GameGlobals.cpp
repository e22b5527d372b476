#include "core/flow/GameGlobals.h"

float TO_SCALE_WIDTH = 1.0f;
float TO_SCALE_HEIGHT = 1.0f;
bool g_isSpeAndorid = false;
