#pragma once

#include "games/play/balloons/P008GeometricRecognizer.h"

#include <string>
#include <vector>

// The pet-balloon game's symbols drawn as a finger draws them: the shapes of the asset pack's
// templates, in the pack's order and at the pack's place (assets/description/shapes.json), but
// with a sampling of the test's choosing and a slight wobble, so a recognised stroke is not the
// very stroke a template was made from. Template n (1-based) is symbol n, template n + count the
// same symbol drawn the other way round. Points in view coordinates (y down).
namespace ShapeStrokes {

// The symbols' names in template order, read from the pack's description.
const std::vector<std::string>& symbols();
// Template count: twice the symbols.
int templateCount();
// The stroke of template `id`, `samples` points along it.
FingerRecognizer::Path2D strokeOf(int id, int samples = 300);
// A stroke of a symbol about another centre and size (view coordinates).
FingerRecognizer::Path2D strokeOf(int id, double centreX, double centreY, double size,
                                  int samples = 300);
// A scrawl back and forth across the whole screen, which no template is close to. (Drawn
// at the templates' place nearly any stroke comes within the match distance of one.)
FingerRecognizer::Path2D scribble(int samples = 300);

} // namespace ShapeStrokes
