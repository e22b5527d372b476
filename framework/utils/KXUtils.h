#pragma once

#include "framework/nodes/KXRefList.h"
#include "platform/base/Color.h"
#include "platform/base/Geometry.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace pl {
class FiniteTimeAction;
class Image;
class Node;
class ParticleSystem;
class RenderTexture;
class Scene;
class Texture2D;
} // namespace pl

// The callable of the one Java request that awaits an answer: the answer's code and text. It may
// be empty.
using KXActionCallback = std::function<void(int code, const char* text)>;
// Android permissions as the Java side numbers them; they travel as decimal numbers.
using AndroidPermission = int;
// How a design coordinate becomes a screen pixel: 0 as laid out, 1 kept at its distance from the
// left or bottom edge, 2 kept at its distance from the right or top edge.
using KXAlignment = int;
// The place of an interstitial, sent as its number: 0 after the snapshot preview, 1 start-up and
// play button, 2 app resume, 3 scene loaded.
using KXChartboostLocation = int;
// A list of points that owns them, each point allocated on its own (the painting canvas keeps
// its strokes in such lists).
using KXPointList = std::vector<std::unique_ptr<pl::Vec2>>;
// One node of a curved path: the point the path passes through and its two handles.
struct KXBezierNode {
    pl::Vec2 anchor;
    pl::Vec2 incoming;
    pl::Vec2 outgoing;
};

// The framework's static services: one class, grouped by area. Each area has its own source
// file (KXUtils.cpp holds the basics). Engine thread only unless an area says otherwise.
class KXUtils {
public:
    KXUtils() = delete;

    // --- Basics: time, texts and file names, the node tree

    // Wall-clock time in milliseconds: seconds * 1000 plus microseconds / 1000, truncated.
    static std::int64_t millisecond();

    // Appends `number` zero-padded to at least `digits` digits (0: no padding).
    static void stringAddInt(std::string& text, int number, int digits);
    static std::string stringAddInt(const char* text, int number, int digits);

    // File-name suffixes: "a_opened.png" with separator "_" is "a.png" plus the suffix
    // "opened". Only the first character of `separator` is searched for; the suffix is the text
    // from its last occurrence up to the extension's ".", inside the last path component.
    static std::string removeFileSuffix(const char* file, const char* separator);
    // Drops any suffix, then puts `separator` and `suffix` before the extension. A name without
    // an extension gets none.
    static std::string addFileSuffix(const char* file, const char* separator, const char* suffix);
    static std::string addFileSuffix(const char* file, const char* separator, int suffix);

    // True when the node and every ancestor are visible; true for null.
    static bool isVisibleInParent(const pl::Node* node);
    // Products of the x and of the y scales of the node and its ancestors.
    static pl::Vec2 getNodeToWorldScale(const pl::Node* node);
    // Sum of the x rotations of the node and its ancestors, in degrees.
    static float getNodeToWorldRotation(const pl::Node* node);
    // Sums of the x and of the y rotations of the node and its ancestors, in degrees.
    static pl::Vec2 getNodeToWorldRotationXY(const pl::Node* node);

    // --- Screen capture flags: written while a capture is drawn, read by clipping layers

    // True only while a capture is being drawn.
    static bool s_isCaptureScreen;
    // The last capture was drawn at frame-buffer resolution; kept after the capture.
    static bool s_isCaptureScreenFrameSize;
    // The captured node's position while it is drawn; kept after the capture.
    static pl::Vec2 s_isCaptureScreenOffset;

    // --- Screen capture and the last screenshot (KXUtilsCapture.cpp). The last screenshot is
    // an image (its texture cached under "_K_KX_SC") or a picture file standing in for one.

    // Draws the node alone off screen, its rectangle's origin at the lower left, and keeps the
    // picture as the last screenshot; returns its texture. A zero-width rectangle means the
    // visible area. With `frameSize` the rectangle counts frame-buffer pixels and the node is
    // drawn at the frame's resolution. Null (and no last screenshot) for a null node or an
    // empty picture. The node's position, anchor and scales are as before afterwards.
    static pl::Texture2D* captureScreen(pl::Node* node, const pl::Rect& rect, bool frameSize);
    static pl::Texture2D* captureScreen(pl::Node* node, bool frameSize);
    // The render texture's picture, the right way up, becomes the last screenshot.
    static pl::Texture2D* captureScreenFromRender(pl::RenderTexture* render);
    // The file stands for the last screenshot; its texture, or null when it does not load.
    static pl::Texture2D* captureScreenFromFile(const char* file);
    static pl::Texture2D* getLastScreenShotTexture();
    static pl::Image* getLastScreenShotImage();
    static void releaseLastScreenShot();
    // Writes the last screenshot to `path`, the type following the extension; `jpg` drops the
    // alpha, `unblendAlpha` undoes premultiplication in the file (the kept image is left as it
    // is). The save's own result; false without a last screenshot.
    static bool saveLastScreenShot(const char* path, bool jpg, bool unblendAlpha);
    // Into the temporary folder as "screenshot.jpg" or "screenshot.png": the path, "" on failure.
    static std::string saveLastScreenShot(bool jpg, bool unblendAlpha);
    // Into the album folder the Java side names, as the name without "/", the local time
    // "%Y%m%d%H%M%S" and the extension; then asks the Java side to add the file to the album
    // (actions 17 and 34), also when nothing could be saved. The save's result.
    static bool saveLastScreenShotToSystemAlbum(const char* name, bool jpg, bool unblendAlpha);

    // --- Java bridge: the one road to the app's Java class "kx/utils/KXUtils"
    // (KXUtilsBridge.cpp). Answers come back through Java_kx_utils_KXUtils_cppcallback on the
    // engine thread.

    // "cpp_actionvoid": code and text; nothing comes back. A null text is sent empty.
    static void callaction_void(int code, const char* text);
    // "cpp_actionvoid_callback": records the code as the last callback type and moves the
    // callback into the pending slot (destroying an earlier one uncalled), then sends.
    static void callaction_void_callback(int code, int requestId, const char* text,
                                         KXActionCallback callback);
    // "cpp_action_retstring": the Java side's answer; "" when it is null or nothing was sent.
    static std::string callaction_retstr(int code, const char* text);
    // The code of the last callback request; -1 before any.
    static int getLastActionCallbackType();
    static void clearActionCallback();
    // Decimal numbers joined by ",".
    static std::string permission2Str(const std::vector<AndroidPermission>& permissions);
    // Dispatches the answer the native entry is handling; true when its type has a rule.
    static bool handleActionCallback();
    // What the native entry does with one answer of the Java side.
    static void onJavaAnswer(int code, const std::string& text, int type);
    // Returns the state of the bridge, sound, utilities, device and ads services to that of a
    // fresh process, for tests; the store and the audio player are left alone.
    static void resetServicesForTests();

    // --- Sound effects and background music (KXUtilsSound.cpp). Volumes run from 0 to 1.

    // The music's audio id. The file already playing or paused goes on unchanged.
    static int playBackgroundMusic(const char* file, float volume = 1.0f);
    static void stopBackgroundMusic();
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    static void setBackgroundMusicVolume(float volume);
    static float getBackgroundMusicVolume();
    static int getBackgroundMusicId();

    // The mute switches, kept in the store under "isBGMusicMute" and "isEffectMute".
    static bool getIsBGMusicMute();
    static void setIsBGMusicMute(bool mute);
    static bool getIsEffectMute();
    static void setIsEffectMute(bool mute);
    // Stored only; nothing reads it.
    static void setVolume0ToMute(bool mute);

    // The effect registry: keys and their files. A file's key is its name without folder and
    // extension.
    static void addEffect(const char* key, const char* file);
    static void addEffect(const char* file);
    static void addEffectOnce(const char* file);
    static std::string getEffectKeyByFileName(const char* file);
    // The first entry with the key, or -1.
    static int getEffectIndexByKey(const char* key);
    // "" for an unknown key.
    static std::string getEffectFileNameByKey(const char* key);
    // The audio player drops the file's data; the registry keeps the entry.
    static void releaseEffect(const char* file);
    static void releaseEffectByKey(const char* key);
    // Unregisters and uncaches every entry whose file is not listed.
    static void clearAllEffectExcept(const std::vector<std::string>& files);
    // The files up to the first null.
    template <typename... More> static void clearAllEffectExcept(const char* file, More... more) {
        std::vector<std::string> files;
        for (const char* each : {file, static_cast<const char*>(more)...}) {
            if (!each) {
                break;
            }
            files.emplace_back(each);
        }
        clearAllEffectExcept(files);
    }
    static void clearEffect();
    static void clearAllEffect();

    // The audio id, or -1 for an unknown key or index. The plain forms apply the effect mute
    // first; the force forms do not. Effects play at their volume times the effects factor.
    static int playEffect(const char* key, bool loop = false, float volume = 1.0f);
    static int playEffectByIndex(int index, bool loop = false, float volume = 1.0f);
    static int playEffectForce(const char* key, bool loop = false, float volume = 1.0f);
    static int playEffectForceByIndex(int index, bool loop = false, float volume = 1.0f);

    static void stopEffect(int id);
    static void pauseEffect(int id);
    static void resumeEffect(int id);
    // Every sound but the background music.
    static void stopAllEffect();
    // Every sound but the listed ones and the background music.
    static void stopAllEffectExcept(const std::vector<int>& ids);
    // The first id and the following ones up to the first 0.
    template <typename... More> static void stopAllEffectExcept(int id, More... more) {
        std::vector<int> ids{id};
        for (int each : {static_cast<int>(more)...}) {
            if (each == 0) {
                break;
            }
            ids.push_back(each);
        }
        stopAllEffectExcept(ids);
    }
    static void pauseAllEffect();
    static void resumeAllEffect();
    static bool isEffectPlaying(int id);
    static bool isEffectPaused(int id);
    static bool isEffectPlayingOrPaused(int id);

    // Every sound, the music included (the app going to the background and back).
    static void pauseSound3x();
    static void resumeSound();
    // Silence and restore every sound around a full-screen ad. While paused, new music and mute
    // changes stay silent until the resume.
    static void pauseGameSound();
    static void resumeGameSound();

    // Fades the sound's volume to `volume` over `duration` seconds, starting after `delay`;
    // returns the fade's key ("_effectTimer" and a counter).
    static std::string setEffectVolumeFadeTo(int id, float duration, float volume, float delay,
                                             bool stopAtEnd, std::function<void()> onDone);
    // A fade to 0 that stops the sound at its end.
    static std::string stopEffectFadeOut(int id, float duration, float delay,
                                         std::function<void()> onDone);
    // Ends a fade where it stands, without its onDone.
    static void breakEffectVolumeFade(const std::string& key);

    // --- General utilities (KXUtilsFiles.cpp)

    // The one-time start of the framework; moves the first-run flags on. The package identifier
    // is the app's; the framework does not use it.
    static void start(const char* packageIdentifier = nullptr);
    static bool isFirstRunAfterInstall();
    static bool isInstallRun();
    // Action 136; on the answer "Y" the store keeps "IsNewOrvaneAndroidNativeVersion" = 1.
    static void setOrvaneNativeAndroidVersion(int version);
    static bool isUseNewAndroidAdRule();
    // Does nothing; the game calls it when the app comes back.
    static void onAppResume(bool resumed);
    // Replaces the running scene, through a fade of that many seconds when not 0.
    static void showScene(pl::Scene* scene, float seconds);
    static void showScene(pl::Scene* transition);

    // Local time as "%Y%m%d%H%M%S" and "%Y%m%d".
    static std::string getSystemYMDHMS();
    static std::string getSystemYMD();
    // Seeds srand48 with the current time in seconds.
    static void randomize();
    // lrand48() % n; 0 when n is 0.
    static int randomInt(int n);

    // True when more than `milliseconds` have passed since the key's last accepted click (or
    // the clock went back since then); refused clicks do not prolong the wait.
    static bool canClick(const char* key, long milliseconds);
    // Runs the callable once after `seconds` of scheduler time, with the elapsed time.
    static void delayExecute(float seconds, std::function<void(float)> callable);

    static bool equals(const std::string& text, const char* other);
    static bool equals(const char* text, const char* other);
    static bool startWith(const std::string& text, const char* prefix);
    static bool startWith(const char* text, const char* prefix);
    static bool endWith(const std::string& text, const char* suffix);
    static bool endWith(const char* text, const char* suffix);
    // The first occurrence; true when there was one.
    static bool replace(std::string& text, const char* from, const char* to);
    static std::string replace(const char* text, const char* from, const char* to);
    // Until `from` no longer occurs, each search from the start. A `to` that contains `from`,
    // or an empty `from`, replaces nothing.
    static bool replaceAll(std::string& text, const char* from, const char* to);
    static std::string replaceAll(const char* text, const char* from, const char* to);
    // Appends the pieces between runs of separator characters.
    static void split(const std::string& text, const char* separators,
                      std::vector<std::string>& out);
    static void split(const char* text, const char* separators, std::vector<std::string>& out);
    // Appends each comma-separated field's leading integer; an empty field reads as 0.
    static void parseIntString(const char* text, std::vector<int>& out);
    // Reads "{x,y}"; without a comma x and y stay unchanged, an empty number reads as 0.
    static void parsePositionCString(const char* text, float& x, float& y);
    static void parsePositionString(const std::string& text, float& x, float& y);
    // Reads "r|g|b", each kept to its low 8 bits; black without two bars.
    static pl::Color3B parseColorString(const std::string& text);

    // `count` names: prefix, first + i zero-padded to `digits`, ".png".
    static std::vector<std::string> createFileList(const char* prefix, int count, int first,
                                                   int digits);
    // Frees the names of such a list.
    static void deleteFileList(std::vector<std::string>& texts, int count);
    // Prefix, the number zero-padded, then the suffix (".png" when null).
    static std::string createFileName(const char* prefix, int number, int digits,
                                      const char* suffix);
    // Prefix, first, "-", second (both zero-padded), ".png".
    static std::string createFileNameSuffix(const char* prefix, int first, int second, int digits);
    // Up to and including the last "/"; "" without one.
    static std::string getFilePath(const char* path);
    // After the last "/"; the whole path without one.
    static std::string getFileName(const char* path);
    // The leading integer of the name between the last "/" and the last "."; -1 without either.
    static int getFileNameNo(const char* path);
    static bool fileExists(const char* path);
    // The writable folder, with `subfolder` created step by step below it; ends with "/". A
    // subfolder with a ".." step is refused: the writable folder itself is the answer.
    static std::string getWritableFolderPath(const char* subfolder);
    static std::string getCachesFolderPath(const char* subfolder);
    // 0 on success, as remove() answers.
    static int deleteFile(const char* path);
    // Byte for byte; false (the target untouched) when the source cannot be read or the target
    // not written.
    static bool copyFile(const char* from, const char* to);
    // Appends folder + "/" + name for each file with the extension; order 1 sorts the whole
    // list, 2 reverses it.
    static void getFolderFiles(const char* folder, std::vector<std::string>& out,
                               const char* extension, int order);

    // --- Screen placement of design coordinates sent to the Java side (KXUtilsPlacement.cpp)

    static int design2RuntimeX(int value, KXAlignment alignment);
    static int design2RuntimeY(int value, KXAlignment alignment);
    static int design2RuntimeW(int value);
    static int design2RuntimeH(int value);
    static float runtime2DesignW(int value);
    static float runtime2DesignH(int value);

    // --- Device services through the Java side (KXUtilsDevice.cpp). Null texts are sent as
    // empty fields; fields are joined by "|" unless noted.

    // Plain message boxes empty the pending callback slot.
    static void showMessage(const char* message);
    static void showMessage(const char* title, const char* message);
    static void showMessageYesNo(const char* message, int id, KXActionCallback callback);
    static void showMessageYesNo(const char* title, const char* message, int id,
                                 KXActionCallback callback);
    static void showMessage3Button(const char* text, int id, KXActionCallback callback);
    static void showMessage3Button(const char* title, const char* message, const char* button1,
                                   const char* button2, const char* button3, int id,
                                   KXActionCallback callback);

    static void showARCamera(int id, const char* name, bool a, bool b, bool c, bool d,
                             KXActionCallback callback, bool e, const char* extra);
    static void selectPhotoFromDeviceAlbum(int id, KXActionCallback callback, bool flag);
    static void selectPhotoFromDeviceCamera(int id, KXActionCallback callback, bool flag);
    static void sharePhoto(const char* path, const char* text, const char* appId);
    static void facebookUploadPhoto(const char* path, const char* text, const char* appId);
    static void richSharePhoto(const char* path, const char* text, const char* unused1,
                               const char* unused2);
    static void sendEMail(const char* to, const char* subject, const char* body,
                          const char* attachment);
    static void openURL(const char* address);
    // The maker's album page when the address is null.
    static void openGumdrop(const char* address);

    // Rectangles in design units, sent in screen pixels.
    static void playVideo(const char* file, KXActionCallback callback, const char* extra,
                          const pl::Rect& first, const pl::Rect& second);
    static void talkingStartRecord(float a, float b, float c, bool flag, float d, int id,
                                   KXActionCallback callback);
    static void talkingStopRecord();
    static void talkingStartPlayLast(float value, int id, KXActionCallback callback);
    static void talkingStopPlaying(bool flag);
    static void clearAllLocalNotifications();
    static void addLocalNotification(const char* text, float seconds, bool flag, const char* extra);

    static bool hasAndroidPermission(const std::vector<AndroidPermission>& permissions);
    static bool hasAndroidPermission(AndroidPermission permission);
    // The answer comes later as the event "ovAndroidPermissionNotif".
    static void requestAndroidPermission(const std::vector<AndroidPermission>& permissions);
    static void requestAndroidPermission(AndroidPermission permission);
    // Decimal numbers cut at ","; a piece after the last "," only when not empty.
    static std::vector<AndroidPermission> str2Permission(const std::string& text);

    static void showAwardDialog(const char* first, const char* second);
    static void showForParentDialog(const char* first, const char* second);
    static void showVerificationDialog(int value);
    static void playVibrateEffect();
    static void playUIImpactFeedback(int style);
    // The event name, then "," and each argument up to the first null.
    template <typename... Arguments>
    static void umengEvent(const char* event, Arguments... arguments) {
        umengEventList(event, {static_cast<const char*>(arguments)...});
    }
    static void umengEvent0(const char* event);
    static void umengEvent1(const char* event, const char* argument);

    // Kept once the Java side answers; asked again while empty.
    static std::string getDeviceType();
    // Worked out on the first call and kept.
    static bool isIPhone5();
    static bool isSmallScreen();
    static bool isLowPerformanceDevice();
    static bool isIosLowPerformanceDevice();
    static bool isIosLowPerformanceDeviceIPad2();
    static bool isIosLowPerformanceDeviceIPad2Mini1();
    static int getDeviceOSVersion();
    static std::string getDeviceOSFullname();
    static std::string getMeridianStyleDeviceType();
    static std::string getDeviceOrientation();
    static std::string getStatusBarOrientation();
    static bool isIosRetina();
    static int getIOSDisplayScaleTimes();
    static std::string getSystemLanguage();
    static std::string getLocalizedString(const std::string& key);
    static std::string getPlatformStoreName();
    static std::string getOrvaneChannel();
    static int getSystemUptime();
    static bool isNetworkAvailable();
    static bool isWifiNetworkAvailable();
    static std::string getTemporaryFolderPath();
    static bool backPressed();

    // --- Ads, interstitials, more games and rating through the Java side (KXUtilsAds.cpp).
    // Ads-off stops the banner, full-screen and interstitial requests.

    // Needs `start`: before it, logs and ends the app. Negative x or y are the Java side's
    // placement codes and go unconverted.
    static void showAds(const char* adId, char position, int x, int y, int w, int h,
                        KXAlignment alignment, const pl::Vec2& offset);
    static void hideAds();
    static int getAdsLastPosY();
    static bool isAdsVisible();
    static bool isAdsReallyVisible();
    // The banner's size in design units.
    static pl::Size getAdsSize(char position);

    static void setAdsDisabled(bool disabled);
    static bool isAdsDisabled();
    static void prepareAdsFullScreen(const char* text);
    static void showAdsFullScreen();
    static bool isInterstitialReady(KXChartboostLocation location);
    static void showChartboost(KXChartboostLocation location);
    // Every `frequency`-th call shows one; `force` or `always` shows one now.
    static void showChartboost(int frequency, bool force, bool always,
                               KXChartboostLocation location);
    static void showChartboostOnAppStartup(bool skip, bool force, bool always, int frequency);
    static void showChartboostOnAppResume(bool force, bool always, int frequency);
    // At most once per 3000 ms, and never on the very first press ("isFirstPlay").
    static void showChartboostOnPlayButton(bool unused, bool force, bool always, int frequency);
    static void showOrvaneCrossInterstitial();
    static void setChartboostParentControlEnabled();

    static void showOfferwall();
    static bool isOfferwallReady();
    static void checkOfferwallRewardOnStartup();

    static void showMoreGameButton(int x, int y, int w, int h, const char* image1,
                                   const char* image2, KXAlignment alignment, char position);
    static void hideMoreGameButton();
    static void setMoreGameFolder(const char* folder);
    // Needs `start`, as showAds does.
    static void updateMoreGameData(const char* folder, bool flag, const char* appId);
    static void showMoreGameDialog(const char* first, const char* second);
    static void setMoreGameDialogClickCallbackEnabled(bool enabled);
    static void setMoreGameEventCallbackEnabled();
    static bool isMoreGameEnabled();

    static void checkRatingOnStartup(const char* title, const char* message, const char* button,
                                     bool flag);
    static void firstTimeRating(const char* title, const char* message, const char* button);
    static void promptForRating(const char* title, const char* message, const char* button,
                                bool flag);
    static void setRateClickCallbackEnabled(bool enabled);
    // The list form of umengEvent: arguments up to the first null.
    static void umengEventList(const char* event, std::initializer_list<const char*> arguments);

    // --- Geometry, node tree and Bezier paths (KXUtilsGeometry.cpp). Angles are in radians
    // unless the name says degrees; a full turn is 2π.

    static float radianToDegree(float radians);
    static float degreeToRadian(float degrees);
    // The slope of the line through a and b as an angle from −π/2 to π/2: π/2 for a vertical
    // line (either way), 0 for a horizontal one and for equal points.
    static float twoPointRadian(const pl::Vec2& a, const pl::Vec2& b);
    // The direction of the vector from b to a, in [0, 2π); π for equal points.
    static float twoPointRadianNormal(const pl::Vec2& a, const pl::Vec2& b);
    static float twoPointDegreeNormal(const pl::Vec2& a, const pl::Vec2& b);
    // The angle between two directions given in degrees, from 0 to 180.
    static float subDegree(float a, float b);
    // Scales the rectangle by `scale` about its centre.
    static void zoomRect(pl::Rect& rect, float scale);

    // The node's bounding box carried into world space, as an axis-aligned rectangle: its plain
    // bounding box when it has no parent, the zero rectangle for null.
    static pl::Rect calculateAABBInWorld(const pl::Node* node);
    // Grows `rect` to hold the node's world box; a null node leaves it unchanged.
    static void combineAABBInWorld(pl::Rect& rect, const pl::Node* node);
    // The union of the world boxes of the nodes up to the first null; the zero rectangle when
    // the first one is null.
    static pl::Rect combineAABBInWorld(const std::vector<const pl::Node*>& nodes);
    template <typename... More>
    static pl::Rect combineAABBInWorld(const pl::Node* first, More... more) {
        return combineAABBInWorld(
            std::vector<const pl::Node*>{first, static_cast<const pl::Node*>(more)...});
    }

    // A direct child with the tag, else the first match in each child's subtree in child order,
    // depth first; null when none (or for a null node).
    static pl::Node* findChildByTag(const pl::Node* node, int tag);
    // The same search for a name that begins with `prefix`; the node itself is not tested.
    static pl::Node* findChildByNameStartWith(const pl::Node* node, const std::string& prefix);
    // Changes the anchor point and moves the node so that it stays where it was, ignoring its
    // rotation and skew. A node that ignores its anchor for its position does not move.
    static void setNodeAnchorPoint(pl::Node* node, const pl::Vec2& anchor);
    // The same with every part of the node's transform taken into account.
    static void setNodeAnchorPoint2(pl::Node* node, const pl::Vec2& anchor);
    // Pauses the actions and schedules of the node and of every node below it; a skeleton
    // node's animation stands still with its schedule. The engine's own pause reaches the node
    // alone, which leaves a character's skeleton child playing.
    static void pauseNodeTree(pl::Node* node);
    // Resumes the node and every node below it; a node that is not running stays paused until
    // it enters the scene, as the engine keeps nodes off the stage.
    static void resumeNodeTree(pl::Node* node);

    // The engine's particle system from the plist, added to `parent` at local z `z` under the
    // file's name and returned: at `position`, or with `center` at the middle of the parent's
    // content (its content rectangle for a framework node), scaled by `scale`, turned by
    // `rotation` degrees; with `autoRemove` it removes itself once finished. Null (and a log
    // line) for a null parent or a file that does not load.
    static pl::ParticleSystem* playParticle(const char* file, pl::Node* parent, int z,
                                            bool autoRemove, bool center, const pl::Vec2& position,
                                            float scale, float rotation);

    // New copies of the points, in order; null for null.
    static std::unique_ptr<KXPointList> cloneCcpArray(const KXPointList* list);
    // Deletes the points and empties the list.
    static void clearCcpArray(KXPointList* list);
    // Deletes the points and the list.
    static void releaseCcpArray(std::unique_ptr<KXPointList>& list);

    // Appends points of the cubic segment p0 (start), p1, p2 (controls), p3 (end), about
    // `spacing` design units apart along it, the length being estimated from `steps` chords
    // (steps below 2 count as 2, spacing below 1 as 1). The first point is p0; p3 is not
    // appended.
    static void getPointVector(std::vector<pl::Vec2>& out, const pl::Vec2& p0, const pl::Vec2& p1,
                               const pl::Vec2& p2, const pl::Vec2& p3, int spacing, int steps);

    // Path files are property lists whose root dictionary holds "points", an array of nodes
    // written "{x,y}|{x,y}|{x,y}" (anchor, incoming handle, outgoing handle), and "curves", an
    // array of node indices joined by ",". The segment from node P to node Q runs from P's
    // anchor through P's outgoing and Q's incoming handle to Q's anchor. A missing file or key
    // gives no curves. An index outside "points" is left out of its curve; a curve that uses a
    // malformed node is left out of the results. Both are logged.

    // Each curve's nodes, in order.
    static std::vector<std::vector<KXBezierNode>> preReadBezierPlist(const char* file);
    // Each curve's points: getPointVector over each segment, then the last node's anchor. A curve
    // of one node has no points.
    static std::vector<std::vector<pl::Vec2>> readBezierPonitsFromPlist(const char* file,
                                                                        int spacing, int steps);
    // Each curve's moves, to run in sequence: a place at the first anchor, then one bezier-to of
    // `duration` seconds per segment. With `closed` the last segment ends at the first node (its
    // anchor, reached through its incoming handle) instead of at the last node, which is never
    // reached: a curve meant to be closed ends with its first index again. A NaN duration gives
    // no curves.
    static std::vector<KXRefList<pl::FiniteTimeAction>>
    readBezierActionPlist(const char* file, float duration, bool closed);
};
