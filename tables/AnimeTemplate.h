#pragma once

#include <string>

// One opening dialogue between the mascot and a guest, keyed "P<activity>_<1 or 2>" ("P003_1").
// The lines and speaking times are in the current language.
struct AnimeTemplate {
    std::string key;
    bool mascotFirst = false;
    // Sound key of the mascot's line.
    std::string mascotVoice;
    std::string mascotText;
    // Played once as the line starts, then "aniIdle".
    std::string mascotAnimation;
    // Seconds the mascot speaks.
    float mascotSeconds = 0;
    // Character key of the guest.
    std::string guestModel;
    std::string guestVoice;
    std::string guestText;
    std::string guestAnimation;
    float guestSeconds = 0;
    // The dialogue renders its label at twice this size and shows it at half scale.
    int fontSize = 0;

    AnimeTemplate() = default;
    AnimeTemplate(const AnimeTemplate&) = default;
    AnimeTemplate& operator=(const AnimeTemplate&) = default;
    // Takes over the strings and leaves the source with empty ones.
    AnimeTemplate(AnimeTemplate&& other) noexcept;
    AnimeTemplate& operator=(AnimeTemplate&& other) noexcept;

    static void InitData();

private:
    void takeStrings(AnimeTemplate& other) noexcept;
};
