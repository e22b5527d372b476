#pragma once

#include <string>

class GameRunner;

// Game seconds at which a file of the sound key first started at or after `since`; -1 when
// none did.
double heardAt(const GameRunner& runner, const std::string& soundKey, double since);
// The local date of the game clock moved by whole days, as "YYYYMMDD".
std::string localDate(int daysFromToday);
