#pragma once

#include "core/flow/PBase.h"
#include "framework/nodes/KXRefList.h"
#include "platform/base/RefPtr.h"
#include "platform/render/RenderTexture.h"

#include <map>
#include <string>
#include <vector>

class KXSprite;
class Model;
class OVModalDialog;
class ScrollDoubleLayer;
class StarProgressBar;

// Room decoration: the child swaps the pictures of the room's eight parts from a two-column
// side menu, sets a device photo as the background, invites up to eight guests and pets beside
// the mascot (dragged, pinched and turned with two fingers) and switches four ambient particle
// effects. The parts (and the photo, kept as "p005_bg.png" in the writable folder) are saved
// under "p005_data" by the next button and restored on the next visit; characters and particles
// live only in the visit. Stars: the first change, then three and five different categories.
//
// An item index of -1 in the room state is a part taken off ("base/none.png"), or for
// "p005_bg" the photo as the background. Engine thread only.
class P005 : public PBase {
public:
    static constexpr const char* SAVE_KEY = "p005_data";
    static constexpr const char* PHOTO_FILE = "p005_bg.png";
    static constexpr int MAX_ROOM_MODELS = 9;

    static pl::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();
    // "game/03_minigame/p005/<word>/<nnn>" with ".jpg" for the background (item n shows picture
    // n - 1) and ".png" for the other parts.
    static std::string partPicture(const std::string& category, int index);
    // The saved text of the room: the eight parts in their fixed order.
    static std::string roomText(const std::map<std::string, int>& state);

    GameNumber getGameNumber() const override { return GameNumber(5); }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void nextButtonClicked(pl::Node* node, KXTouchEvent* event) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    // --- Menu hooks
    void setItemTouchBegin(pl::Node* node, KXTouchEvent* event);
    bool setItemMoveTo(pl::Node* node, KXTouchEvent* event);
    void setItemDragEnd(KXSprite* item, KXTouchEvent* event);
    void setItemClicked(KXSprite* item, KXTouchEvent* event);

    // --- Room state
    void initSceneData();
    void resaveSceneData(const std::string& text);
    void saveSceneData();
    void saveCarmerPic();

    // --- Photo background
    void selectBgFromDevice();
    void selectBgFromCamera(int code, const char* path);

    // --- Parts
    void onMoveToPartsPos(KXSprite* item);
    void onCliclPartsPos(KXSprite* item);
    void addParticle(KXSprite* part);

    // --- Characters
    void initModel();
    void addModel(Model* model);
    void addModelAnimation(Model* model);
    void addModelTouchEvent(Model* model);
    void removeModel(KXSprite* item);
    bool isModelInScene(KXSprite* item) const;
    // The layout-space point clamped into the room for that character.
    pl::Vec2 moveTouchArea(const pl::Vec2& point, Model* model) const;
    Model* getModel(const std::string& key) const;

    // --- Effects and stars
    void setParticle(int layer, bool on, bool hideWhenOff);
    void showRoomNextButton();
    void addSecondAndThirdStars(const std::string& category);

    StarProgressBar* starProgressBar = nullptr;
    ScrollDoubleLayer* scrollMenu = nullptr;
    OVModalDialog* photoDialog = nullptr;
    OVModalDialog* crowdDialog = nullptr;
    KXSprite* photoBackground = nullptr;
    KXLayerJson* particleLayout = nullptr;
    KXRefList<Model> roomModels;
    Model* posyModel = nullptr;
    std::map<std::string, int> roomState;
    bool allStarsGiven = false;
    std::vector<std::string> changedCategories;
    // The one picture of the photo background that "p005_bg.png" is saved from; hidden.
    pl::RefPtr<pl::RenderTexture> photoRender;

protected:
    P005() = default;

private:
    void initScrollView();
    void initParticleLayer();
    void initCrowdDialog();
    // The layout as a modal dialog at the window's centre, added at z; null when it does not load.
    OVModalDialog* addDialog(const char* file, int z);
    static KXLayerJson* layoutOf(OVModalDialog* dialog);
    void initPhotoDialog();
    void closePhotoDialog();
    void onTalkEnded();
    void setOwnDisplaysVisible(bool visible);
    // The layout sprite a category's items change ("p005_bed" -> "bed"); null for the others.
    KXSprite* partOf(const std::string& category) const;
    // A part takes the item's picture: the state, the effect, the next button and the stars.
    void applyPart(KXSprite* part, const std::string& category, int index,
                   const std::string& picture);
    bool isPhotoShown() const;
    void hidePhotoForBackground(const std::string& category, int index);
    // The photo's sprite shows the file; false when none can be made of it.
    bool showPhotoFile(const std::string& path);
    void spinPhotoIn(const std::string& path);
    void refuseModel(KXSprite* item);
    void placeInFreeColumn(Model* model);
    bool setModelMoveTo(Model* model, KXTouchEvent* event);
    void playPartParticle(const char* file, pl::Node* parent, const pl::Vec2& world);
};
