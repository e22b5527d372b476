#pragma once

#include "tests/framework/nodes/KXNodesFixture.h"

#include "platform/java/InProcessJavaSide.h"

#include <memory>
#include <string>

// Headless GL for the toolbars' buttons (a window of 64 x 48 design units), the toolbar
// pictures of tests/fixtures/toolbar on the search path ("menu.png" 10 x 10 with
// "menu_opened.png" 8 x 8, "item.png" 8 x 8, the default music pictures 4 x 4 on and 6 x 6
// off) and an in-process Java side.
class OVToolbarFixture : public KXNodesFixture {
protected:
    void SetUp() override;

    // A press and release of the key, as the device sends them.
    static void pressKey(int keyCode);
    // Frames of 1/100 s.
    void seconds(float s) { step(int(s * 100 + 0.5f), 0.01f); }
    void tap(const pl::Vec2& at);
    // The calls of the menu key's action code that reached the Java side so far.
    int menuKeyCalls() const;

private:
    std::unique_ptr<pl::InProcessJavaSide> java;
};
