#pragma once

#include "framework/nodes/KXLayer.h"

#include <string>

class KXSprite;

// A row of page dots: one normal dot picture per page and the selected dot picture laid over
// the dot of the current page. Its position is the centre of the row. A scroll or page list
// sets the count to its page count and selects its current page on every page change.
//
// The file names are copied. Without a selected picture (or when it cannot be loaded) the dots
// are measured by the normal picture and selecting only records the index; without a normal
// picture the bar has no dots. Engine thread.
class KXTrackBar : public KXLayer {
public:
    static KXTrackBar* create();

    bool init() override;
    // Stores the pictures, the scale of every dot and the gap between dots, and rebuilds the
    // dots; the selection stays hidden until the next `setSelectIndex`.
    void setSpriteFile(const char* normalFile, const char* selectedFile, float scale,
                       float spacing);
    // Ignored for 0 or less; otherwise rebuilds the dots and selects the second one.
    void setCount(int count);
    int getCount() const { return dotCount; }
    int getSelectedIndex() const { return selectedIndex; }
    // Out of range: nothing happens.
    void setSelectIndex(int index);
    KXBase* clone(bool withTouch, bool cloneOthers) override;

protected:
    KXTrackBar() = default;

private:
    void rebuildSprites();
    // A dot of `file` at the bar's scale, lower-left anchored; null when it cannot be loaded.
    KXSprite* dotSprite(const std::string& file) const;

    int selectedIndex = -1;
    int dotCount = 0;
    std::string normalFile;
    std::string selectedFile;
    float dotScale = 1.0f;
    float dotSpacing = 0;
    KXSprite* selectedSprite = nullptr;
};
