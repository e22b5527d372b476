#pragma once

#include <string>

// One sound of the game, found by its key: a group name, a colon and a sound name
// ("Common:button", "BGM:003", "P005:006"). The table holds the same rows in every language.
struct SoundTemplate {
    std::string key;
    // Paths joined by ":"; the sound controller picks one per play.
    std::string files;
    // "Order" plays the files in turn, "NoRepetitionRandom" at random without repeating the
    // last one, any other text at random.
    std::string playMode = "NoRepetitionRandom";
    // Seconds; above 0 the sound is stopped once it has played this long.
    float duration = 0;
    // Seconds; above 0 the sound starts this long after the request.
    float delay = 0;
    bool loop = false;
    // Keys joined by ","; a play is refused while any of them still sounds.
    std::string exclusiveKeys;
    // 0 to 1, of the effect or of the background music for a "BGM" row.
    float volume = 1.0f;

    static void InitData();
};

// True when the sound table (loaded first when needed) has a row of exactly this key. Only
// reads: a missing key is never entered.
bool hasSoundKey(const std::string& key);
