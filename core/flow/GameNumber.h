#pragma once

// The number of a scene of the game, 1 to 22: 1 to 11 the activities the main map offers, 12 the
// achievements room, 13 the welcome scene, 14 the main map, 15 to 21 the later steps of
// multi-scene activities, 22 the level menu of spot the difference. The numbers are the names:
// there are no enumerators, and a number is written GameNumber(14). The underlying type is fixed
// so that every 32-bit value, registered or not, is a valid GameNumber.
enum GameNumber : int {};
