/*
 * Compares the layouts the game's reader loads with their descriptions, one layout at a time. The
 * first test walks the tree of described nodes and checks lookup, class and parent; the second
 * checks the total duration, the named ranges and the animated nodes. Both take their paths from
 * layoutDescriptions and load through PackLayouts::load, and a scoped trace names the layout in
 * each failure.
 */
#include "tests/assets/PackFixture.h"

#include "framework/layout/KXActionTimeline.h"
#include "framework/layout/KXLayerJson.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Every layout of the pack read by the game's own layout reader: each node the description
// names is found in the layout's name table as the class the game looks it up as, and the
// timelines and named ranges the description lists are there with their lengths.
namespace {

// The lookup the game uses for each described kind; true when the named node is of that class.
using KindLookup = std::function<bool(const KXLayerJson&, const char*)>;

// Maps the "kind" text of a description to a lookup. "layer", "panel" and "node" share one, so the
// test cannot tell these three apart. A new kind in the descriptions needs an entry here, or its
// nodes fail the test.
const std::map<std::string, KindLookup>& kindLookups() {
    static const std::map<std::string, KindLookup> lookups = {
        {"layer", [](const KXLayerJson& l, const char* n) { return l.getSubLayer(n) != nullptr; }},
        {"panel", [](const KXLayerJson& l, const char* n) { return l.getSubLayer(n) != nullptr; }},
        {"node", [](const KXLayerJson& l, const char* n) { return l.getSubLayer(n) != nullptr; }},
        {"sprite",
         [](const KXLayerJson& l, const char* n) { return l.getSubSprite(n) != nullptr; }},
        {"text", [](const KXLayerJson& l, const char* n) { return l.getSubLabel(n) != nullptr; }},
        {"skeleton",
         [](const KXLayerJson& l, const char* n) { return l.getSubSkeleton(n) != nullptr; }},
        {"particle",
         [](const KXLayerJson& l, const char* n) { return l.getSubParticle(n) != nullptr; }},
        {"pageview",
         [](const KXLayerJson& l, const char* n) { return l.getSubScrollLayer(n) != nullptr; }},
        {"button",
         [](const KXLayerJson& l, const char* n) { return l.getSubButton(n) != nullptr; }},
    };
    return lookups;
}

// Calls `visit` with every described node and its parent's name ("" at the top), depth first.
void walkNodes(const rapidjson::Value& nodes, const std::string& parent,
               const std::function<void(const rapidjson::Value&, const std::string&)>& visit) {
    for (const auto& node : nodes.GetArray()) {
        // The parent is visited before its children, which then receive its name; a node with
        // children must therefore have a "name".
        visit(node, parent);
        if (node.HasMember("children")) {
            walkNodes(node["children"], node["name"].GetString(), visit);
        }
    }
}

class PackLayouts : public PackFixture {
protected:
    // The layout of a description, read from the pack; null fails the test.
    static KXLayerJson* load(const rapidjson::Document& layout) {
        // The name is relative to the pack folder that SetUp added to the search paths.
        const char* file = layout["file"].GetString();
        KXLayerJson* read = KXLayerJson::create(file);
        EXPECT_NE(read, nullptr) << file << " does not load";
        return read;
    }
};

TEST_F(PackLayouts, EveryDescribedNodeIsFoundByNameAsItsKind) {
    for (const std::string& path : layoutDescriptions()) {
        rapidjson::Document layout = description(path);
        SCOPED_TRACE(layout["file"].GetString());
        KXLayerJson* read = load(layout);
        // load has already failed the test, so the remaining layouts can still be checked.
        if (!read) {
            continue;
        }
        // Names that occur more than once in the layout. Without the member namesOf gets null and
        // returns an empty list.
        std::vector<std::string> repeated =
            namesOf(layout.HasMember("repeated_names") ? &layout["repeated_names"] : nullptr);
        walkNodes(
            layout["nodes"], "", [&](const rapidjson::Value& node, const std::string& parent) {
                const char* name = node["name"].GetString();
                const std::string kind = node["kind"].GetString();
                pl::Node* found = read->getSubNode(name);
                // Inside the lambda a failed assertion returns from this visit only; the walk goes
                // on with the node's children and the nodes after it.
                ASSERT_NE(found, nullptr) << "node " << name << " missing";
                // Checked before the call to at, which would throw for an unknown kind.
                ASSERT_EQ(kindLookups().count(kind), 1u) << "kind " << kind << " of " << name;
                EXPECT_TRUE(kindLookups().at(kind)(*read, name))
                    << "node " << name << " is not found as a " << kind;
                // A lookup by a repeated name may return another node of that name, so its parent
                // proves nothing and is not compared.
                if (std::find(repeated.begin(), repeated.end(), name) != repeated.end()) {
                    return;
                }
                // Nodes at the top of the description hang directly from the layout itself.
                pl::Node* expectedParent = parent.empty() ? read : read->getSubNode(parent.c_str());
                EXPECT_EQ(found->getParent(), expectedParent) << "parent of " << name;
            });
    }
}

TEST_F(PackLayouts, DescribedTimelinesAndRangesArePlayableWithTheirLengths) {
    for (const std::string& path : layoutDescriptions()) {
        rapidjson::Document layout = description(path);
        // A layout without a "duration" is taken as not animated and skipped.
        if (!layout.HasMember("duration")) {
            continue;
        }
        SCOPED_TRACE(layout["file"].GetString());
        KXLayerJson* read = load(layout);
        KXActionTimeline* timeline = read ? read->getActionTimeline() : nullptr;
        // This ends the whole test, so layouts later in the order are not checked after a layout
        // without a timeline.
        ASSERT_NE(timeline, nullptr) << "no timeline";
        const float frame = timeline->getFrameInterval();
        // Descriptions count in frames and the reader answers in seconds. With an interval of
        // 1/60, a duration of 90 frames must read as 1.5 seconds; the empty name asks for the
        // whole animation.
        EXPECT_NEAR(read->getAnimationDuration(""), layout["duration"].GetFloat() * frame, 1e-4);
        if (layout.HasMember("ranges")) {
            for (const auto& range : layout["ranges"].GetArray()) {
                const char* name = range["name"].GetString();
                float span = float(range["end"].GetInt() - range["start"].GetInt()) * frame;
                // A range must end after it starts. From frame 10 to 40 the span is 30 frames, or
                // 0.5 seconds at an interval of 1/60.
                EXPECT_GT(span, 0) << "range " << name;
                EXPECT_NEAR(read->getAnimationDuration(name), span, 1e-4) << "range " << name;
            }
        }
        // Read without a HasMember test, so a description with a "duration" must also have
        // "timelines", even if the array is empty.
        for (const auto& entry : layout["timelines"].GetArray()) {
            const char* name = entry["node"].GetString();
            pl::Node* node = read->getSubNode(name);
            ASSERT_NE(node, nullptr) << "animated node " << name;
            // The key links a node to its timelines; 0 stands for a node without one, for which
            // the next lookup could not show that anything moves it.
            int key = KXActionTimeline::animationKey(node);
            EXPECT_NE(key, 0) << "animated node " << name << " has no animation key";
            EXPECT_FALSE(timeline->getTimelines(key).empty()) << "no timeline drives " << name;
        }
    }
}

} // namespace
