#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace pl {

class Ref;

enum class AtlasFormat { Alpha, Intensity, LuminanceAlpha, RGB565, RGBA4444, RGB888, RGBA8888 };

enum class AtlasFilter {
    Nearest,
    Linear,
    MipMap,
    MipMapNearestNearest,
    MipMapLinearNearest,
    MipMapNearestLinear,
    MipMapLinearLinear
};

enum class AtlasWrap { ClampToEdge, Repeat };

// One page image of an atlas. `texture` is whatever the texture loader put there (the render
// layer's texture object, on which the loader holds a reference); the atlas itself never
// touches it. Sizes are in pixels; 0 until known when the text gives no "size:" line.
struct AtlasPage {
    std::string name;
    // The atlas file's folder joined with `name`: what the loader opens.
    std::string path;
    AtlasFormat format = AtlasFormat::RGBA8888;
    AtlasFilter minFilter = AtlasFilter::Nearest;
    AtlasFilter magFilter = AtlasFilter::Nearest;
    AtlasWrap uWrap = AtlasWrap::ClampToEdge;
    AtlasWrap vWrap = AtlasWrap::ClampToEdge;
    int width = 0;
    int height = 0;
    Ref* texture = nullptr;
};

// A packed image inside a page. Positions and sizes are pixels as the text gives them (they may
// be fractional or negative); u, v, u2, v2 are the region's corners in page texture coordinates,
// (u, v) the top-left one. A rotated region is stored turned a quarter clockwise in the page.
struct AtlasRegion {
    std::string name;
    AtlasPage* page = nullptr;
    float x = 0, y = 0;
    float width = 0, height = 0;
    float originalWidth = 0, originalHeight = 0;
    float offsetX = 0, offsetY = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;
    bool rotate = false;
    int degrees = 0;
    int index = -1;
    std::vector<int> splits;
    std::vector<int> pads;
};

// Makes and drops the page textures, so the atlas reader needs no GL. The render layer supplies
// one; a loader used on a worker thread must not create GL objects there. `loadPage` sets the
// page's texture and, when the page has no size yet, its size; false fails the whole atlas.
class AtlasTextureLoader {
public:
    virtual ~AtlasTextureLoader() = default;
    virtual bool loadPage(AtlasPage& page) = 0;
    virtual void unloadPage(AtlasPage& page) = 0;
};

// The parsed atlas text: pages and their regions. Reading is pure apart from the loader's calls
// and may run on any thread. Destruction gives every page back to the loader.
class Atlas {
public:
    // `loader` may be null: pages then have no texture (data-only use).
    static std::unique_ptr<Atlas> createFromFile(const std::string& path,
                                                 std::shared_ptr<AtlasTextureLoader> loader,
                                                 std::string* error = nullptr);
    // `directory` is joined with each page name; "" keeps the names as they are.
    static std::unique_ptr<Atlas> createFromText(const std::string& text,
                                                 const std::string& directory,
                                                 std::shared_ptr<AtlasTextureLoader> loader,
                                                 std::string* error = nullptr);
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;
    ~Atlas();

    const AtlasRegion* findRegion(const std::string& name) const;
    const std::vector<std::unique_ptr<AtlasPage>>& getPages() const { return pages; }
    const std::vector<std::unique_ptr<AtlasRegion>>& getRegions() const { return regions; }

private:
    Atlas() = default;
    class Parser;
    bool loadTextures(std::string& error);
    void computeTextureCoordinates();

    std::vector<std::unique_ptr<AtlasPage>> pages;
    std::vector<std::unique_ptr<AtlasRegion>> regions;
    // The first region of each name.
    std::unordered_map<std::string, const AtlasRegion*> regionsByName;
    std::shared_ptr<AtlasTextureLoader> loader;
    size_t loadedPages = 0;
};

} // namespace pl
