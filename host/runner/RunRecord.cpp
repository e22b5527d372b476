/*
 * Collects run events into one timeline and formats them as text. Sounds and files go into their
 * own list first and then through add, which appends to the timeline and calls the listener, so
 * the listener already finds the entry in both places.
 */
#include "host/runner/RunRecord.h"

#include <cstdio>

namespace {

const char* kindName(RunEvent::Kind kind) {
    switch (kind) {
    case RunEvent::Kind::Step:
        return "step";
    case RunEvent::Kind::Scene:
        return "scene";
    case RunEvent::Kind::Sound:
        return "sound";
    case RunEvent::Kind::Java:
        return "java";
    case RunEvent::Kind::File:
        return "file";
    case RunEvent::Kind::Log:
        return "log";
    }
    return "?";
}

} // namespace

std::string RunEvent::line() const {
    char time[32];
    // Right-aligned in eight characters, so the kinds line up for times up to 9999.999.
    std::snprintf(time, sizeof time, "%8.3f", seconds);
    return std::string(time) + " " + kindName(kind) + " " + text;
}

void RunRecord::add(RunEvent::Kind kind, double seconds, std::string text) {
    timeline.push_back({seconds, kind, std::move(text)});
    if (listener) {
        // The reference points into the vector and holds only until the next event is added, which
        // may move the elements.
        listener(timeline.back());
    }
}

void RunRecord::addSound(const SoundPlayed& sound) {
    soundList.push_back(sound);
    std::string text = sound.file;
    if (sound.music) {
        text = "music " + text;
    }
    if (sound.loop) {
        text += " (loop)";
    }
    add(RunEvent::Kind::Sound, sound.seconds, text);
}

void RunRecord::addFile(const FileWritten& file) {
    fileList.push_back(file);
    add(RunEvent::Kind::File, file.seconds, file.path);
}

std::string RunRecord::text() const {
    std::string all;
    for (const RunEvent& event : timeline) {
        all += event.line();
        all += '\n';
    }
    return all;
}
