#pragma once

#include "games/play/balloons/P008GeometricRecognizer.h"

#include <memory>
#include <string>

// Writes a recorded stroke as a shape-template file of the format the template store reads:
// an object with "p2dPath_1", "p2dPath_2", ... each {"pointX": x, "pointY": y}, pretty-printed
// with four spaces a level. The files go into the template folder under the writable folder,
// since the packaged folder cannot be written on a device. One writer at a time: made by the
// first `getInstance`, deleted by the pet-balloon scene with `destroyInstance`. Engine thread
// only.
class P008WriteGenerateJsonFiles {
public:
    static P008WriteGenerateJsonFiles* getInstance();
    static void destroyInstance();

    void setFileName(const std::string& name) { fileName = name; }
    void setP2dPath(const FingerRecognizer::Path2D& path) { points = path; }
    // The points under the file name, written in one step (a reader never sees half a file).
    // False with a log line when the file cannot be written or a point is not a finite number.
    bool saveUserToFile();
    // Where `saveUserToFile` writes.
    std::string filePath() const;

private:
    static std::unique_ptr<P008WriteGenerateJsonFiles> s_sharedWGJsonFile;

    // Empty when a point is not a finite number.
    std::string toJsonText() const;

    std::string fileName;
    FingerRecognizer::Path2D points;
};
