/*
 * Loads an OBJ model into a list of meshes and draws them through one queued command. initWithFile
 * parses the file, turns each shape into interleaved floats and attaches the material's texture;
 * setTexture can later replace the texture on the whole list. The sprite holds one reference on
 * each mesh in its list and gives it up in clearMeshes. draw gathers what the command needs up
 * front, because the command may run after the sprite has changed or gone.
 */
#include "platform/render/Sprite3D.h"

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/CachedProgram.h"
#include "platform/render/GLProgram.h"
#include "platform/render/QuadColor.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

#include <tiny_obj_loader.h>

#include <memory>
#include <utility>

namespace pl {

namespace {

const char* const TAG = "pl.render";
const char* const MODEL_PROGRAM = "pl.Shader3DPositionTexture";

// The attribute names have to match the slots that draw feeds through the GLProgram attribute
// constants. There is no colour attribute: the tint is one uniform for the whole model.
const char* const MODEL_VERTEX = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const MODEL_FRAGMENT = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform vec4 u_color;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = u_color * texture2D(u_texture, v_texCoord);
}
)";

GLProgram* modelProgram() {
    return cachedProgram(MODEL_PROGRAM, MODEL_VERTEX, MODEL_FRAGMENT);
}

// The triangles of one shape as x, y, z, u, v floats. Texture rows count from the top of the
// picture, as the textures hold them, while OBJ counts v from the bottom.
std::vector<float> shapeVertices(const tinyobj::attrib_t& attrib, const tinyobj::shape_t& shape) {
    std::vector<float> out;
    for (const tinyobj::index_t& index : shape.mesh.indices) {
        std::size_t p = std::size_t(index.vertex_index) * 3;
        // Faces refer to positions by index, three floats each, so index 4 reads floats 12 to 14;
        // the bounds check covers the last of them.
        if (index.vertex_index < 0 || p + 2 >= attrib.vertices.size()) {
            continue;
        }
        float u = 0, v = 0;
        std::size_t t = std::size_t(index.texcoord_index) * 2;
        // A corner without a texture coordinate has a negative index and keeps (0, 0).
        if (index.texcoord_index >= 0 && t + 1 < attrib.texcoords.size()) {
            u = attrib.texcoords[t];
            // An OBJ v of 0.25, a quarter up from the bottom, becomes 0.75 counted from the top.
            v = 1 - attrib.texcoords[t + 1];
        }
        out.insert(out.end(),
                   {attrib.vertices[p], attrib.vertices[p + 1], attrib.vertices[p + 2], u, v});
    }
    return out;
}

} // namespace

// --- Mesh

Mesh* Mesh::create(const std::string& name, std::vector<float> vertices) {
    auto* mesh = new Mesh();
    mesh->name = name;
    mesh->vertices = std::move(vertices);
    // The box is computed from the stored vertices, so this follows the move above.
    mesh->calculateAABB();
    mesh->autorelease();
    return mesh;
}

Mesh::~Mesh() {
    releaseAndClear(texture);
}

void Mesh::calculateAABB() {
    // Starts from an empty box so that a repeated call doesn't keep the old extent. Only the first
    // three of each five floats are positions.
    box.reset();
    for (std::size_t i = 0; i + 2 < vertices.size(); i += FLOATS_PER_VERTEX) {
        box.include(Vec3(vertices[i], vertices[i + 1], vertices[i + 2]));
    }
}

void Mesh::setTexture(Texture2D* value) {
    retainAssign(texture, value);
}

// --- Sprite3D

Sprite3D* Sprite3D::create(const std::string& modelFile) {
    auto* sprite = new Sprite3D();
    if (!sprite->initWithFile(modelFile)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite3D* Sprite3D::create(const std::string& modelFile, const std::string& textureFile) {
    Sprite3D* sprite = create(modelFile);
    if (sprite) {
        // A picture that fails to load does not fail the creation; the model keeps its material
        // textures.
        sprite->setTexture(textureFile);
    }
    return sprite;
}

Sprite3D::~Sprite3D() {
    clearMeshes();
}

void Sprite3D::clearMeshes() {
    for (Mesh* mesh : meshes) {
        mesh->release();
    }
    meshes.clear();
}

bool Sprite3D::initWithFile(const std::string& file) {
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    tinyobj::ObjReader reader;
    tinyobj::ObjReaderConfig config;
    // draw submits GL_TRIANGLES, so faces with more corners must be split while parsing.
    config.triangulate = true;
    // Keeps the folder with its slash: "models/ship.obj" gives "models/". Without a slash, npos +
    // 1 wraps to 0 and the folder is empty.
    config.mtl_search_path = path.substr(0, path.find_last_of('/') + 1);
    if (path.empty() || !reader.ParseFromFile(path, config) || reader.GetShapes().empty()) {
        logPrint(LOG_ERROR, TAG, "no 3D model from \"%s\"", file.c_str());
        return false;
    }
    if (!Node::init()) {
        return false;
    }
    // The old meshes go only after the new file has parsed, so an unreadable file leaves an
    // existing model in place.
    clearMeshes();
    modelFile = file;
    const auto& materials = reader.GetMaterials();
    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        std::vector<float> vertices = shapeVertices(reader.GetAttrib(), shape);
        if (vertices.empty()) {
            continue;
        }
        Mesh* mesh = Mesh::create(shape.name, std::move(vertices));
        // The first face's material stands for the whole shape, since a mesh holds a single
        // texture; -1 means no material.
        int material = shape.mesh.material_ids.empty() ? -1 : shape.mesh.material_ids.front();
        if (material >= 0 && std::size_t(material) < materials.size() &&
            !materials[std::size_t(material)].diffuse_texname.empty()) {
            std::string picture =
                config.mtl_search_path + materials[std::size_t(material)].diffuse_texname;
            mesh->setTexture(TextureCache::getInstance().addImage(picture));
        }
        // Mesh::create returns an autoreleased object, so the list needs a reference of its own,
        // which clearMeshes releases.
        mesh->retain();
        meshes.push_back(mesh);
    }
    if (meshes.empty()) {
        logPrint(LOG_ERROR, TAG, "no 3D model from \"%s\"", file.c_str());
        return false;
    }
    return true;
}

void Sprite3D::setTexture(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance().addImage(file);
    if (texture) {
        setTexture(texture);
    }
}

void Sprite3D::setTexture(Texture2D* texture) {
    // Null is accepted: such meshes are drawn with the renderer's white texture, showing just the
    // tint.
    for (Mesh* mesh : meshes) {
        mesh->setTexture(texture);
    }
}

Mesh* Sprite3D::getMeshByIndex(std::size_t index) const {
    return index < meshes.size() ? meshes[index] : nullptr;
}

Mesh* Sprite3D::getMeshByName(const std::string& meshName) const {
    for (Mesh* mesh : meshes) {
        if (mesh->getName() == meshName) {
            return mesh;
        }
    }
    return nullptr;
}

AABB Sprite3D::getAABB() const {
    AABB box;
    for (Mesh* mesh : meshes) {
        if (mesh->isVisible()) {
            box.merge(mesh->getAABB());
        }
    }
    return box;
}

void Sprite3D::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    GLProgram* program = modelProgram();
    if (!renderer || !program || !program->isLinked()) {
        return;
    }
    std::vector<std::shared_ptr<Mesh>> shown;
    for (Mesh* mesh : meshes) {
        if (mesh->isVisible() && mesh->getVertexCount() > 0) {
            mesh->retain();
            // Each entry owns a reference that its deleter gives back, so the meshes outlive a
            // reload or the sprite's destruction until the command is dropped. Visibility is
            // settled now, while offset, texture and vertices are read when the command runs.
            shown.emplace_back(mesh, [](Mesh* held) { held->release(); });
        }
    }
    if (shown.empty()) {
        return;
    }
    Color4F tint(quadColor(displayedColor, displayedOpacity, true));
    Mat4 projection = renderer->getProjection();
    // Copied to a local because naming the member inside the closure would capture `this`, which
    // may no longer exist when the command runs.
    BlendFunc blend = blendFunc;
    Texture2D* white = renderer->getWhiteTexture();
    renderer->addCustomCommand(globalZOrder, [=] {
        program->use();
        glUniform4f(program->getUniformLocation("u_color"), tint.r, tint.g, tint.b, tint.a);
        renderer->setBlendFunc(blend);
        glEnable(GL_DEPTH_TEST);
        // With no buffer bound, the attribute pointers below are read as client memory; otherwise
        // GL would take them as offsets into the bound buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisableVertexAttribArray(GLProgram::ATTRIBUTE_COLOR);
        glEnableVertexAttribArray(GLProgram::ATTRIBUTE_POSITION);
        glEnableVertexAttribArray(GLProgram::ATTRIBUTE_TEX_COORD);
        glActiveTexture(GL_TEXTURE0);
        for (const auto& mesh : shown) {
            const Vec3& offset = mesh->getOffset();
            program->setUniformsForBuiltins(
                projection, transform * Mat4::translation(offset.x, offset.y, offset.z));
            Texture2D* texture = mesh->getTexture() ? mesh->getTexture() : white;
            glBindTexture(GL_TEXTURE_2D, texture->getName());
            const float* data = mesh->getVertices().data();
            // Five floats make a stride of 20 bytes; texture coordinates start after the three
            // position floats, at byte 12.
            GLsizei stride = GLsizei(sizeof(float) * Mesh::FLOATS_PER_VERTEX);
            glVertexAttribPointer(GLProgram::ATTRIBUTE_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                                  data);
            glVertexAttribPointer(GLProgram::ATTRIBUTE_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                                  data + 3);
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(mesh->getVertexCount()));
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(mesh->getVertexCount());
        }
        // Turned off again so that later commands are not depth tested against the model.
        glDisable(GL_DEPTH_TEST);
    });
}

} // namespace pl
