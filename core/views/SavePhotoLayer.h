#pragma once

#include "framework/nodes/KXLayer.h"

#include <functional>
#include <string>

class KXLayerJson;
class KXSprite;
class OVModalDialog;
namespace pl {
class ParticleSystem;
class RenderTexture;
} // namespace pl

// A modal card showing the last screenshot in a picture frame fitted to the window's shape, with
// buttons to share it, e-mail it, save it to the device album, enter it in the photo contest by
// e-mail, or keep it in the game's own album (the recent photos), which flies a small copy into
// the album icon. Touches outside the card leave sparkles. It is opened over the running scene
// after a screenshot was taken, and removes itself after closing. Engine thread only.
class SavePhotoLayer : public KXLayer {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/savealbum.json";
    static constexpr const char* ALBUM_ICON = "game/01_common/ui/albumicon.png";
    static constexpr int LAYER_Z = 9001;
    // The small copy that flies into the album icon, in pixels.
    static constexpr int ICON_WIDTH = 216;
    static constexpr int ICON_HEIGHT = 162;

    // Over the running scene at LAYER_Z; `callback` (may be empty) runs 0.7 s after the card
    // starts closing. Null when the card cannot be built.
    static SavePhotoLayer* show(std::function<void()> callback);
    bool init(std::function<void()> callback);
    ~SavePhotoLayer() override;

    // The frame for a window of that width / height: "ipad" (4:3), "iphone5" (16:9) or
    // "iphone4" (3:2), whichever ratio lies nearest.
    static const char* frameForAspect(float ratio);

    void initButtonsClickEvent();
    // The screenshot cropped to the frame's shape, where the frame stands.
    void initRenderShow();
    // The screenshot fitted into ICON_WIDTH x ICON_HEIGHT, hidden beside the album icon.
    void initIconRender();
    void playPhotoIntoAlbumAni();
    // The contest box's answer: code 115 and an answer beginning with "Y" send the contest
    // e-mail with the screenshot.
    void contestAlterClicked(int code, const char* answer);

    // Whether a photo went into the game's album in this run.
    static void setSavedPhotos(bool saved);
    static bool isSavedPhotos();

    OVModalDialog* getDialog() const { return dialog; }
    KXLayerJson* getLayout() const { return layout; }
    pl::RenderTexture* getPhotoRender() const { return photoRender; }
    pl::RenderTexture* getIconRender() const { return iconRender; }
    KXSprite* getAlbumIcon() const { return albumIcon; }
    const std::string& getFrameName() const { return frameName; }

private:
    SavePhotoLayer() = default;
    friend class pl::Creation;

    void chooseFrame();
    void addAlbumIcon();
    void addSparklePad();
    bool sparkleBegan(KXTouchEvent* event);
    void sparkleMoved(KXTouchEvent* event);
    pl::Node* frameNode() const;
    pl::Vec2 toLayout(KXTouchEvent* event) const;

    OVModalDialog* dialog = nullptr;
    KXLayerJson* layout = nullptr;
    pl::RenderTexture* photoRender = nullptr;
    pl::RenderTexture* iconRender = nullptr;
    std::function<void()> closeCallback;
    KXSprite* albumIcon = nullptr;
    std::string frameName;
    // The sparkle pad's particle, made on first use; a child of the layout.
    pl::ParticleSystem* sparkle = nullptr;

    static bool s_savedPhotos;
};
