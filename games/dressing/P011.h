#pragma once

#include "core/flow/PBase.h"
#include "framework/nodes/KXRefList.h"
#include "platform/base/RefPtr.h"
#include "platform/render/RenderTexture.h"

#include <string>
#include <vector>

class DecorationLayer;
class KXSprite;
class Model;
class OVModalDialog;
class ScrollBaseLayer;
class ScrollDoubleLayer;
class ScrollLayer;
class StarProgressBar;
namespace pl {
class LayerColor;
class Texture2D;
} // namespace pl

// The photo booth: after the opening dialogue the child poses the mascot, the dialogue's guest
// and more guests and pets (nine at most) in front of the booth, optionally over a photo from
// the device's camera or album, and gives them funny faces. The shutter then captures the
// posing area; the picture spins in over a blurred, dimmed copy of the scene, takes a frame and
// stamps, and is shared as "temp_photo.png" in the temporary folder the Java side names. Back
// returns to posing; next ends the game once a frame or stamp was used.
//
// Stars: one for a character added from the menu, one for a stamp tapped on, one more for a
// stamp tapped while more than four decorations lie on the photo. Engine thread only.
class P011 : public PBase {
public:
    static constexpr const char* LAYOUT = "game/json/p011_camera.json";
    static constexpr int MAX_MODELS = 9;

    static pl::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() const override { return GameNumber(11); }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void nextButtonClicked(pl::Node* node, KXTouchEvent* event) override;
    void backButtonClicked(pl::Node* node, KXTouchEvent* event) override;
    void cameraButtonClicked(pl::Node* node, KXTouchEvent* event) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    // --- Posing
    void initRoleScroll();
    void initRoles(const std::string& dialogueKey);
    // The number of the role item whose character is that key; 0 for none.
    int getRoleUserTag(const std::string& modelKey) const;
    // Null when the stage is full (the crowd dialog then shows) or the character cannot be made.
    Model* createRole(const std::string& modelKey, float x);
    Model* getRole(const std::string& modelKey) const;
    void addModelTouchEvent(Model* model);
    void playModelClickSound(Model* model);
    void clickedRoleIcon(KXSprite* item, KXTouchEvent* event);
    bool roleIconWillMoveTo(pl::Node* item, KXTouchEvent* event);
    void roleIconTouchEnded(pl::Node* item, KXTouchEvent* event);

    // --- Background photo
    void initPhotoSelectDialog();
    void selectPhoto();
    void selectPhotoFromDevice(int code, const char* path);
    void loadBgPhotoWithTexture(pl::Texture2D* texture);

    // --- Faces
    void showFaceScroll();
    void faceItemClicked(KXSprite* item, KXTouchEvent* event);
    void faceItemDragEnd(KXSprite* item, KXTouchEvent* event);
    void changeFace(Model* model, int face);

    // --- The photo
    void initSmallCamera();
    void initGrayLayer();
    void initBlurBg();
    void initPhotoSaveButton();
    void initDecoScroll();
    void snapshotDone(pl::Node* node, KXTouchEvent* event);
    void showSnapshotPhoto(pl::Texture2D* texture);
    void deco(KXSprite* item, KXTouchEvent* event);
    // Writes the photo with its frame and stamps; the file's full path (empty when it cannot be
    // written).
    std::string cacheSnaphotPhoto();
    void savePhotoToAlbum(pl::Node* node, KXTouchEvent* event);

    ScrollLayer* roleScroll = nullptr;
    Model* posyModel = nullptr;
    // Every character on stage, the mascot first; the one touched last is moved to the end.
    KXRefList<Model> models;
    KXSprite* smallCamera = nullptr;
    ScrollBaseLayer* faceScroll = nullptr;
    ScrollDoubleLayer* decoScroll = nullptr;
    StarProgressBar* starProgress = nullptr;
    bool roleAdded = false;
    bool manyStamps = false;
    OVModalDialog* photoDialog = nullptr;
    KXSprite* bgPhoto = nullptr;
    KXSprite* photoSprite = nullptr;
    KXSprite* frameSprite = nullptr;
    DecorationLayer* stampLayer = nullptr;
    int nextStep = 1;
    pl::LayerColor* grayLayer = nullptr;
    KXLayer* moveArea = nullptr;
    KXLayer* touchArea = nullptr;
    pl::RenderTexture* blurredBg = nullptr;

protected:
    P011() = default;

private:
    void onTalkEnded();
    bool isOnStageLayerShown() const;
    bool takesTouch(KXTouchEvent* event) const;
    // Moves the node by the touch's step and back again when it leaves the move area.
    bool moveInsideArea(pl::Node* node, KXTouchEvent* event);
    // The x of a role dropped from the menu, kept inside the move area, in "character" space.
    float dropX(pl::Node* dragNode) const;
    void removeRole(Model* role);
    void playStampEffects(pl::Node* stamp);
    // The displays a snapshot hides, and whether each showed before it.
    std::vector<pl::Node*> snapshotHidden() const;

    std::vector<bool> shownBeforeSnapshot;
};
