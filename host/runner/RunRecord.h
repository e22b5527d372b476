#pragma once

#include <functional>
#include <string>
#include <vector>

// One thing that happened while the game ran, at a game time counted from the start.
struct RunEvent {
    enum class Kind { Step, Scene, Sound, Java, File, Log };

    double seconds = 0;
    Kind kind = Kind::Step;
    std::string text;

    // "  3.017 scene 13": the time with three decimals, the kind, the text.
    std::string line() const;
};

// A sound or music track that started.
struct SoundPlayed {
    double seconds = 0;
    std::string file;
    bool music = false;
    bool loop = false;
};

// A file that appeared or changed in the writable or the temporary folder.
struct FileWritten {
    double seconds = 0;
    // Relative to the runner's folder: "writable/cookie.png", "temp/temp_photo.png".
    std::string path;
};

// What the runner saw, in order: every kind of event in one timeline, and each kind apart.
class RunRecord {
public:
    void add(RunEvent::Kind kind, double seconds, std::string text);
    void addSound(const SoundPlayed& sound);
    void addFile(const FileWritten& file);

    const std::vector<RunEvent>& events() const { return timeline; }
    const std::vector<SoundPlayed>& sounds() const { return soundList; }
    const std::vector<FileWritten>& files() const { return fileList; }
    // The timeline as text, one event a line.
    std::string text() const;
    // Told of each event as it is added.
    void setListener(std::function<void(const RunEvent&)> listener) {
        this->listener = std::move(listener);
    }

private:
    std::function<void(const RunEvent&)> listener;
    std::vector<RunEvent> timeline;
    std::vector<SoundPlayed> soundList;
    std::vector<FileWritten> fileList;
};
