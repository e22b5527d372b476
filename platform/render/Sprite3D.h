#pragma once

#include "platform/engine/Node.h"
#include "platform/render/Bounds3D.h"
#include "platform/render/RenderTypes.h"

#include <string>
#include <vector>

namespace pl {

class Texture2D;

// One part of a 3D model: triangles of positions and texture coordinates in model space, a
// texture, a visibility flag and an offset that animations move it by.
class Mesh : public Ref {
public:
    // `vertices` holds x, y, z, u, v for each vertex, three vertices a triangle.
    static Mesh* create(const std::string& name, std::vector<float> vertices);
    ~Mesh() override;

    static constexpr int FLOATS_PER_VERTEX = 5;

    const std::string& getName() const { return name; }
    bool isVisible() const { return visible; }
    void setVisible(bool on) { visible = on; }
    // The box around the vertices, as of the last `calculateAABB` (made at creation).
    const AABB& getAABB() const { return box; }
    void calculateAABB();
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture; }
    const std::vector<float>& getVertices() const { return vertices; }
    std::size_t getVertexCount() const { return vertices.size() / FLOATS_PER_VERTEX; }
    void setOffset(const Vec3& value) { offset = value; }
    const Vec3& getOffset() const { return offset; }

private:
    Mesh() = default;

    std::string name;
    std::vector<float> vertices;
    bool visible = true;
    AABB box;
    Texture2D* texture = nullptr;
    Vec3 offset;
};

// A node showing a 3D model read from a Wavefront OBJ file (through tinyobjloader): one mesh
// per object or group, textured by the file's materials (a diffuse map next to the model) or
// by `setTexture`. Drawn with depth testing in one custom command at the node's global z, with
// the node's transform and the camera the screen uses; the node colour and opacity tint it.
class Sprite3D : public Node {
public:
    // Null and a log line when the model cannot be read or has no faces.
    static Sprite3D* create(const std::string& modelFile);
    static Sprite3D* create(const std::string& modelFile, const std::string& textureFile);
    ~Sprite3D() override;

    bool initWithFile(const std::string& modelFile);
    const std::string& getModelFile() const { return modelFile; }

    // Every mesh; a missing file leaves the textures as they are (with a log line).
    void setTexture(const std::string& file);
    void setTexture(Texture2D* texture);

    const std::vector<Mesh*>& getMeshes() const { return meshes; }
    std::size_t getMeshCount() const { return meshes.size(); }
    Mesh* getMeshByIndex(std::size_t index) const;
    // The first mesh of that name, or null.
    Mesh* getMeshByName(const std::string& name) const;
    // The box of the visible meshes in model space; empty when none is visible.
    AABB getAABB() const;

    void setBlendFunc(const BlendFunc& blend) { blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return blendFunc; }

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

protected:
    Sprite3D() = default;

private:
    void clearMeshes();

    std::string modelFile;
    std::vector<Mesh*> meshes;
    BlendFunc blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

} // namespace pl
