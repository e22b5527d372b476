#pragma once

#include "games/play/balloons/P008GeometricRecognizer.h"

#include <memory>
#include <string>
#include <vector>

// The shape templates packaged with the pet-balloon game, one stroke a file: "Graphics_1.json",
// "Graphics_2.json", ... in TEMPLATE_FOLDER, each an object whose members "p2dPath_1",
// "p2dPath_2", ... hold {"pointX": x, "pointY": y}, the POINT_COUNT points of one stroke
// normalised by the recogniser. One store at a time: made by the first `getInstance`, deleted by
// the pet-balloon scene with `destroyInstance` when it ends. Engine thread only.
class P008ReadParseJsonFile {
public:
    static constexpr const char* TEMPLATE_FOLDER = "game/03_minigame/p008/Graphics/";

    static P008ReadParseJsonFile* getInstance();
    // The next `getInstance` makes a new, empty store.
    static void destroyInstance();

    // The file name of template `number`: "Graphics_%d.json".
    static std::string templateFileName(int number);

    // Reads the files from number 1 up to the first that is missing or empty, appending a
    // template (its file name, its points, its number) for each file that holds a stroke;
    // a file that does not is left out with a log line and the scan goes on. Returns the number
    // of templates appended. Templates already in the store stay.
    int readAllGraphicsFile();
    // Reads one file's points into the current points. False, with no points and a log line,
    // when the file is not a JSON object whose point members all hold two numbers, or when it
    // does not hold exactly the recogniser's point count: a shorter template could not be
    // compared point by point with a normalised stroke.
    bool readGraphicsFile(const std::string& path);

    const FingerRecognizer::Path2D& getCurrentPoints() const { return currentPoints; }
    const std::vector<FingerRecognizer::P008GestureTemplate>& getTemplates() const {
        return templates;
    }

private:
    static std::unique_ptr<P008ReadParseJsonFile> instance;

    bool parsePoints(const std::string& path, const std::string& text);

    FingerRecognizer::Path2D currentPoints;
    std::vector<FingerRecognizer::P008GestureTemplate> templates;
};
