#pragma once

// Process-wide values of the game.

// The visible size divided by the design size, per axis; set by the launch step.
extern float TO_SCALE_WIDTH;
extern float TO_SCALE_HEIGHT;

// The special edition's switch: false in this build and set by nothing. When set, the loading
// scene, the welcome scene and the main map show "game/01_common/word.png" at the bottom, and
// the main map's popup menu has no crown item.
extern bool g_isSpeAndorid;
